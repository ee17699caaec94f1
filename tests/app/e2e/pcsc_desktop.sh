# shellcheck shell=bash
# shellcheck disable=SC2154  # out, recorder: set by the script that sources this one
# Sourced by the PC/SC end-to-end runs on X11, after xvfb_desktop.sh and pcscd_run.sh: the run
# in a mount namespace of its own with pcscd's socket folder on a tmpfs, a virtual desktop, and
# a recording X client.
# Needs: fail(), skip(), $out and $recorder from the caller.
# Defines: enter_pcsc_namespace, start_pcsc_desktop, focus_recorder;
# pids (killed at exit), recorder_window.

# Re-runs the calling script, with its arguments, in a private mount namespace, or skips saying
# what this machine lacks; inside it, gives pcscd a socket folder of the run's own.
enter_pcsc_namespace() {
    if [[ -z ${LARKSPUR_PCSC_NAMESPACE:-} ]]; then
        local reason tool
        reason=$(pcsc_skip_reason)
        [[ -z $reason ]] || skip "$reason"
        for tool in Xvfb openbox xdotool xprop xwininfo import setxkbmap scriptor; do
            command -v "$tool" >/dev/null || skip "$tool is not installed"
        done
        mkdir -p "$out"
        rm -rf "${out:?}"/*
        LARKSPUR_PCSC_NAMESPACE=1 exec unshare -m bash "$0" "$@"
    fi
    isolate_pcscd
}

pids=()
stop_pcsc_desktop() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}

# The desktop and the recording window titled $1 of class $2, which logs to $out/recorder.log.
start_pcsc_desktop() {
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}suppressions=$(dirname "${BASH_SOURCE[0]}")/../asan.supp"
    export ASAN_OPTIONS
    export XDG_RUNTIME_DIR=$out/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export XDG_CONFIG_HOME=$out/config
    trap stop_pcsc_desktop EXIT

    start_xvfb_desktop
    "$recorder" "$1" "$2" "$out/recorder.log" >/dev/null &
    pids+=($!)
    wait_for 50 grep -qs '^ready' "$out/recorder.log" || fail "the recording window did not start"
    recorder_window=$(awk '/^ready/ {print $2}' "$out/recorder.log")
}

# Gives the recording window the focus and waits until the manager says it has it.
focus_recorder() {
    local window=$((recorder_window))
    for _ in $(seq 50); do
        xdotool windowactivate --sync "$window" 2>/dev/null || true
        [[ $(xdotool getactivewindow 2>/dev/null) == "$window" ]] && return 0
        sleep 0.1
    done
    fail "the recording window did not take the focus"
}
