#!/usr/bin/env bash
# Installs what is missing, builds the optimised preset and runs the real larkspur.
# With the Velmor-TQ9 module plugged in, larkspur uses it and types into whatever has the focus.
# Without it, larkspur-emulator stands in for the module, presenting a tag every few seconds,
# and a small text window takes the focus and prints here what it receives. Without a display
# ($DISPLAY unset) everything runs on a virtual one (Xvfb) with a window manager (openbox).
# Ends when the bar window is closed ("X" or Escape) or on Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target larkspur larkspur-emulator recording_client
build=build/release

pids=()
work=
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    [[ -n $work ]] && rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
work=$(mktemp -d)
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

if [[ -z ${DISPLAY:-} ]]; then
    mkfifo "$work/displayfd"
    exec {display_pipe}<>"$work/displayfd"
    Xvfb -displayfd "$display_pipe" -screen 0 1024x768x24 -nolisten tcp -noreset \
        >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    read -r -t 20 -u "$display_pipe" number || { echo "error: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$number
    openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    echo "No display found: running on a virtual one (Xvfb, $DISPLAY) with openbox."
fi

# The module is a USB serial port of the FTDI driver whose product string is Velmor-TQ9.
module_attached() {
    local tty port
    for tty in /sys/class/tty/*; do
        port=$(readlink -f "$tty/device" 2>/dev/null) || continue
        [[ $(basename "$(readlink "$port/driver" 2>/dev/null)") == ftdi_sio ]] || continue
        [[ $(head -n 1 "$port/../../product" 2>/dev/null) == Velmor-TQ9 ]] && return 0
    done
    return 1
}

larkspur_args=()
if module_attached; then
    echo "The Velmor-TQ9 module is plugged in: hold a tag at it, and larkspur types its ID into"
    echo "the window that has the focus."
else
    echo "No Velmor-TQ9 module found: larkspur-emulator stands in for it and presents a tag"
    echo "every few seconds. A text window takes the focus; what it receives is printed here."
    "$build/app/larkspur-emulator" --root "$work/emulator" --demo >"$work/emulator.out" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        grep -q '^dev: ' "$work/emulator.out" 2>/dev/null && break
        sleep 0.1
    done
    grep -q '^dev: ' "$work/emulator.out" || { cat "$work/emulator.out" >&2; exit 1; }
    larkspur_args=(--sysfs "$work/emulator/sys" --dev "$work/emulator/dev")
fi

"$build/app/larkspur" "${larkspur_args[@]}" &
larkspur_pid=$!
pids+=("$larkspur_pid")

if [[ ${#larkspur_args[@]} -gt 0 ]]; then
    sleep 1
    # What the window receives, line by line, CR and LF written as \r and \n.
    "$build/tests/app/recording_client" "Larkspur typing window" LarkspurTypingWindow \
        "$work/typed.log" &
    pids+=($!)
    tail -n +1 -F "$work/typed.log" 2>/dev/null |
        sed -u -n 's/^line: /the text window received: /p' &
    pids+=($!)
fi

status=0
wait "$larkspur_pid" || status=$?
exit "$status"
