#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset: clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each of them on its checked-in seed corpus.
#   scripts/fuzz.sh                          brief run, as the test command does: 45 s per target
#   scripts/fuzz.sh --seconds S [target ...]  S seconds per target
#   scripts/fuzz.sh --runs N [target ...]     N executions per target
#   --jobs J (before the targets)             J targets at once (default 1)
# New inputs go to build/fuzz/corpus/<target>, never into the checked-in seeds; findings (crash-*,
# timeout-*, leak-*, oom-*) go to build/fuzz/findings/<target>, and the log of each run to
# build/fuzz/logs/<target>.log. Exits non-zero when any target reports a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

limit=(-max_total_time=45)
jobs=1
while (($# > 0)); do
    case "$1" in
        --seconds) limit=(-max_total_time="$2"); shift 2 ;;
        --runs) limit=(-runs="$2"); shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        *) break ;;
    esac
done
targets=("$@")
if ((${#targets[@]} == 0)); then
    targets=(compiler_fuzzer executor_fuzzer reader_tick_fuzzer tag_scan_fuzzer frame_parser_fuzzer
             settings_fuzzer uid_answer_fuzzer ndef_fuzzer)
fi

# The largest input each target is given. Work per input grows with its size while new paths do
# not: a script or a stream of frames shows all its branches within a kilobyte, and the engine's
# walks are bounded by a budget that half a kilobyte of actions already reaches. The reader tick
# and the ID scan keep 4 KB, so an answer can run past the 3000-byte receive buffer. A settings
# file with every section and key fills about half of the settings target's 2 KB. A reader's answer
# to Get Data holds at most a ten-byte UID and its status: 64 bytes reach past every length it
# judges.
declare -A max_len=(
    [compiler_fuzzer]=1024
    [executor_fuzzer]=512
    [frame_parser_fuzzer]=1024
    [reader_tick_fuzzer]=4096
    [tag_scan_fuzzer]=4096
    [settings_fuzzer]=2048
    [uid_answer_fuzzer]=64
    [ndef_fuzzer]=1024
)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# Runs one target; its summary is printed in one piece when it ends, so parallel runs do not mix.
run_target() {
    local target=$1
    local corpus=build/fuzz/corpus/$target
    local findings=build/fuzz/findings/$target
    local log=build/fuzz/logs/$target.log
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    local status=0
    # -timeout: no input may take seconds; a walk that spins is a finding, not a slow run.
    "build/fuzz/fuzz/$target" "${limit[@]}" -max_len="${max_len[$target]:-4096}" -timeout=5 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" \
        "$corpus" "fuzz/corpus/$target" >"$log" 2>&1 || status=1
    {
        echo "=== fuzz: $target (${limit[*]})"
        if ((status != 0)); then
            echo "FINDING in $target: see $log and $findings"
            tail -n 30 "$log"
        fi
        grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$log" || true
        grep -E '^#[0-9]+' "$log" | tail -n 1 || true
    }
    return "$status"
}

failed=0
running=0
for target in "${targets[@]}"; do
    if ((running == jobs)); then
        wait -n || failed=1
        running=$((running - 1))
    fi
    run_target "$target" &
    running=$((running + 1))
done
while ((running > 0)); do
    wait -n || failed=1
    running=$((running - 1))
done
exit "$failed"
