#!/usr/bin/env bash
# Installs what running needs, builds the programs alone (no test suites) and runs the real
# larkspur. With the Velmor-TQ9 module plugged in, larkspur uses it and types into whatever has the
# focus. Without it, larkspur-emulator stands in for the module, presenting a tag every few
# seconds, and a small text window takes the focus and prints here what it receives. Without a
# display ($DISPLAY unset) everything runs on a virtual one (Xvfb) with a window manager (openbox).
# Ends when the bar window is closed ("X" or Escape) or on Ctrl-C, with larkspur's exit status.
set -euo pipefail
cd "$(dirname "$0")/.."

trap 'exit 130' INT
trap 'exit 143' TERM

echo "=== Checking the Debian packages that building and running need"
bash scripts/install-deps.sh run

echo "=== Configuring (build/app)"
cmake --preset app >/dev/null
echo "=== Building larkspur, larkspur-emulator and the text window"
cmake --build --preset app -j "$(nproc)" --target larkspur larkspur-emulator recording_client
build=build/app

# Everything started here except larkspur runs in a session of its own, so that Ctrl-C in the
# terminal reaches larkspur alone: the display and the emulator stay until larkspur has finished
# its tick and closed its window, and only then go.
helpers=()
larkspur_pid=
work=
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
    if [[ -n $larkspur_pid ]] && kill -0 "$larkspur_pid" 2>/dev/null; then
        kill -TERM "$larkspur_pid" 2>/dev/null || true
        wait "$larkspur_pid" 2>/dev/null || true
    fi
    for ((i = ${#helpers[@]} - 1; i >= 0; i--)); do kill "${helpers[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    [[ -n $work ]] && rm -rf "$work"
}
trap cleanup EXIT
work=$(mktemp -d)
if [[ -z ${XDG_RUNTIME_DIR:-} ]]; then
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

if [[ -z ${DISPLAY:-} ]]; then
    mkfifo "$work/displayfd"
    exec {display_pipe}<>"$work/displayfd"
    setsid Xvfb -displayfd "$display_pipe" -screen 0 1024x768x24 -nolisten tcp -noreset \
        >"$work/xvfb.log" 2>&1 &
    helpers+=($!)
    read -r -t 20 -u "$display_pipe" number || { echo "error: Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$number
    setsid openbox >/dev/null 2>&1 &
    helpers+=($!)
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
    setsid "$build/app/larkspur-emulator" --root "$work/emulator" --demo >"$work/emulator.out" 2>&1 &
    helpers+=($!)
    for _ in $(seq 100); do
        grep -q '^dev: ' "$work/emulator.out" 2>/dev/null && break
        sleep 0.1
    done
    grep -q '^dev: ' "$work/emulator.out" || { cat "$work/emulator.out" >&2; exit 1; }
    larkspur_args=(--sysfs "$work/emulator/sys" --dev "$work/emulator/dev")
    # The text window first, with the focus: larkspur's bar window does not take it away.
    setsid "$build/tests/app/e2e/recording_client" "Larkspur typing window" \
        LarkspurTypingWindow "$work/typed.log" &
    helpers+=($!)
    for _ in $(seq 50); do
        grep -q '^ready' "$work/typed.log" 2>/dev/null && break
        sleep 0.1
    done
    # What the window receives, line by line, CR and LF written as \r and \n.
    setsid tail -n +1 -F "$work/typed.log" 2>/dev/null |
        sed -u -n 's/^line: /the text window received: /p' &
    helpers+=($!)
fi

# Ctrl-C reaches larkspur from the terminal; a signal sent to this script is passed on. Either
# way larkspur ends its tick and exits (130 or 143), and this script with it.
"$build/app/larkspur" "${larkspur_args[@]}" &
larkspur_pid=$!
trap 'kill -INT "$larkspur_pid" 2>/dev/null || true' INT
trap 'kill -TERM "$larkspur_pid" 2>/dev/null || true' TERM
status=0
while kill -0 "$larkspur_pid" 2>/dev/null; do
    status=0
    wait "$larkspur_pid" || status=$?
done
exit "$status"
