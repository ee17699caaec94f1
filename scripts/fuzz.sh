#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset: clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each of them on its checked-in seed corpus, one after the other.
#   scripts/fuzz.sh                          brief run, as the test command does: 45 s per target
#   scripts/fuzz.sh --seconds S [target ...]  S seconds per target
#   scripts/fuzz.sh --runs N [target ...]     N executions per target
# New inputs go to build/fuzz/corpus/<target>, never into the checked-in seeds; findings (crash-*,
# timeout-*, leak-*, oom-*) go to build/fuzz/findings/<target>, and the log of each run to
# build/fuzz/logs/<target>.log. Exits non-zero when any target reports a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=(-max_total_time=45)
case "${1:-}" in
    --seconds) limit=(-max_total_time="$2"); shift 2 ;;
    --runs) limit=(-runs="$2"); shift 2 ;;
esac
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(compiler_fuzzer executor_fuzzer reader_tick_fuzzer tag_scan_fuzzer frame_parser_fuzzer)
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

failed=0
for target in "${targets[@]}"; do
    corpus=build/fuzz/corpus/$target
    findings=build/fuzz/findings/$target
    log=build/fuzz/logs/$target.log
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    echo "=== fuzz: $target (${limit[*]})"
    # -timeout: no input may take seconds; a walk that spins is a finding, not a slow run.
    if ! "build/fuzz/fuzz/$target" "${limit[@]}" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" "fuzz/corpus/$target" >"$log" 2>&1; then
        failed=1
        echo "FINDING in $target: see $log and $findings" >&2
        tail -n 30 "$log" >&2
    fi
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" || true
    grep -E '^#[0-9]+' "$log" | tail -n 1 || true
done
exit "$failed"
