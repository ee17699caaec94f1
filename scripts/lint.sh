#!/usr/bin/env bash
# Checks the project's own sources: the shell scripts with ShellCheck (the repository's
# .shellcheckrc), the paths the documentation names (check-doc-paths.sh), the C++ sources with
# clang-format (nothing is rewritten) and clang-tidy with the repository's .clang-tidy, on the
# translation units of a configured build (its compile_commands.json). Fails on any finding.
# Usage: lint.sh [build-dir]   (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

mapfile -t scripts < <(git ls-files -- '*.sh' .ci/run)
echo "shellcheck: ${#scripts[@]} scripts"
shellcheck "${scripts[@]}"

bash scripts/check-doc-paths.sh

mapfile -t sources < <(git ls-files -- '*.cpp' '*.h')
echo "clang-format: ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

[[ -f $build/compile_commands.json ]] || { echo "error: no $build/compile_commands.json; configure that build first" >&2; exit 1; }
# The translation units the build compiles that are ours: not the GoogleTest sources built in the
# build folder, nor the files it generates.
units_regex="^$PWD/(platform|engine|targeting|reader|app|tests|bench|fuzz)/.*\\.cpp\$"
echo "clang-tidy: the project's files in $build"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$units_regex" >"$log" 2>&1 || status=$?
if ((status != 0)) || grep -qE "(warning|error): " "$log"; then
    # The findings, each file's after its command line; not the counts of what was suppressed.
    grep -vE "^[0-9]+ warnings? (and [0-9]+ errors? )?generated|^Suppressed [0-9]+ warnings|^Use -header-filter" "$log" >&2
    echo "clang-tidy: findings above" >&2
    exit 1
fi
echo "clang-tidy: clean"
