#!/usr/bin/env bash
# Typing cost: 10 000 characters typed with key delay 0 through the program's X11 keyboard
# backend (the keystroke engine on XTest) against `xdotool type --delay 0`, on the same virtual
# display into the same kind of window. Each is timed from its start until the window has
# received the last character; prints both and their ratio (below 1: the backend is faster).
# Usage: x11_typing_vs_xdotool.sh <type_into_window> <recording_client>
set -euo pipefail

type_into=$1 recorder=$2
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
pids=()
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkfifo "$work/displayfd"
exec {display_pipe}<>"$work/displayfd"
Xvfb -displayfd "$display_pipe" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
read -r -t 20 -u "$display_pipe" number
export DISPLAY=:$number

count=10000
pattern="The quick brown fox jumps over the lazy dog, 0123456789 times; QUICK? "
text=
while ((${#text} < count)); do text+=$pattern; done
text=${text:0:count}

# Milliseconds from the typist's start until a fresh recording window has every character.
time_typist() {
    local name=$1
    shift
    "$recorder" "$name" "$name" "$work/$name.log" "$count" &
    local recorder_pid=$!
    pids+=("$recorder_pid")
    for _ in $(seq 100); do grep -q '^ready' "$work/$name.log" 2>/dev/null && break; sleep 0.05; done
    sleep 0.3
    local start
    start=$(date +%s%N)
    "$@" >/dev/null
    for _ in $(seq 1200); do grep -q '^complete' "$work/$name.log" && break; sleep 0.05; done
    local done_at
    done_at=$(awk '/^complete/ {print $2}' "$work/$name.log")
    [[ -n $done_at ]] || { echo "FAIL: $name did not deliver $count characters" >&2; exit 1; }
    local typed
    typed=$(grep '^text: ' "$work/$name.log" | tail -n 1 | cut -c7-)
    [[ ${typed:0:count} == "$text" ]] || { echo "FAIL: $name typed something else" >&2; exit 1; }
    kill "$recorder_pid"
    echo $(((done_at - start) / 1000000))
}

backend_ms=$(time_typist backend "$type_into" --literal "$text")
xdotool_ms=$(time_typist xdotool xdotool type --delay 0 -- "$text")
echo "X11 backend: $count characters in $backend_ms ms"
echo "xdotool type --delay 0: $count characters in $xdotool_ms ms"
awk -v a="$backend_ms" -v b="$xdotool_ms" \
    'BEGIN {printf "ratio backend / xdotool: %.3f\n", (b > 0 ? a / b : 0)}'
