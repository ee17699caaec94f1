# shellcheck shell=bash
# shellcheck disable=SC2034,SC2154  # probe comes from the sourcing script; probed and status go to it
# Sourced by the end-to-end runs under Wine, after $probe names wine_probe.exe: how they fail,
# and how they wait for a window or a program.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Polls `probe ARGS` until it succeeds or `seconds` pass; its output lands in $probed.
probed=""
wait_for() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 5))); do
        if probed=$(wine "$probe" "$@" 2>/dev/null | tr -d '\r'); then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Waits for a background program to end and leaves its exit code in $status.
status=0
wait_exit() {
    local pid=$1 seconds=$2
    for _ in $(seq $((seconds * 5))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            status=0
            wait "$pid" || status=$?
            return 0
        fi
        sleep 0.2
    done
    kill "$pid" 2>/dev/null || true
    return 1
}
