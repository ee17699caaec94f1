#!/usr/bin/env bash
# Keeps the documentation true to the tree: every repository path written in backticks in
# README.md and docs/*.md must exist. A path is a backticked word of letters, digits, '.', '_',
# '-' and '/' that begins with one of the repository's own top-level folders (or is a file at the
# root); it may name a file, a folder (with or without its trailing '/'), or a source's stem
# (`platform/xkb/layout_keys`, for layout_keys.cpp and .h). Build outputs (build/...) and paths
# with placeholders (<target>) are not in the tree and are not checked.
# Usage: check-doc-paths.sh   (from anywhere; prints each missing path with its file and line)
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t top < <(git ls-files | cut -d/ -f1 | sort -u)
declare -A is_top=()
for entry in "${top[@]}"; do
    is_top[$entry]=1
done

exists() {
    local path=${1%/}
    [[ -e $path ]] && return 0
    local candidates=("$path".*)
    [[ -e ${candidates[0]} ]]
}

missing=0
checked=0
for doc in README.md docs/*.md; do
    line_number=0
    while IFS= read -r line; do
        line_number=$((line_number + 1))
        rest=$line
        while [[ $rest =~ \`([A-Za-z0-9._/-]+)\`(.*) ]]; do
            path=${BASH_REMATCH[1]}
            rest=${BASH_REMATCH[2]}
            first=${path%%/*}
            [[ -n $first ]] || continue
            if [[ $path == */* && -n ${is_top[$first]:-} ]] ||
                [[ $path != */* && $path == *.* && -n ${is_top[$path]:-} ]]; then
                checked=$((checked + 1))
                if ! exists "$path"; then
                    echo "$doc:$line_number: \`$path\` is not in the tree" >&2
                    missing=$((missing + 1))
                fi
            fi
        done
    done <"$doc"
done
if ((missing > 0)); then
    echo "check-doc-paths: $missing of $checked paths named in the documentation are missing" >&2
    exit 1
fi
echo "check-doc-paths: all $checked paths named in the documentation exist"
