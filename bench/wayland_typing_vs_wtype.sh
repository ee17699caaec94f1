#!/usr/bin/env bash
# Typing cost on Wayland: 10 000 characters typed with key delay 0 through the program's virtual
# keyboard (the keystroke engine's literal text, paced at the spacing sway accepts) against
# `wtype` on the same headless sway into the same kind of native window. Each is timed from its
# start until the window has received the last character, which must be exactly the text;
# prints both and their ratio (below 1: the backend is faster).
# Usage: wayland_typing_vs_wtype.sh <type_into_window> <wayland_recorder>
set -euo pipefail

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v wtype >/dev/null || skip "wtype is not installed"
source "$(dirname "$0")/../tests/platform/wayland/headless_sway.sh"
work=
trap 'stop_sway; [[ -z $work ]] || rm -rf "$work"' EXIT
start_sway "$1" "$2"
type_into=$work/bin/$(basename "$1") recorder=$work/bin/$(basename "$2")

count=10000
pattern="The quick brown fox jumps over the lazy dog, 0123456789 times; QUICK? "
text=
while ((${#text} < count)); do text+=$pattern; done
text=${text:0:count}

# Milliseconds from the typist's start until a fresh recording window has every character.
time_typist() {
    local name=$1
    shift
    spawn "$recorder" "$name" "$name" "$work/$name.log"
    local recorder_pid=$!
    pids+=("$recorder_pid")
    for _ in $(seq 100); do grep -q '^ready' "$work/$name.log" 2>/dev/null && break; sleep 0.05; done
    run swaymsg "[app_id=$name] focus" >/dev/null
    sleep 0.3
    local start
    start=$(date +%s%N)
    run "$@" >/dev/null
    # Done when every character is there, or when nothing more arrives for a second.
    local size=0 last=-1 quiet=0
    while ((size < count && quiet < 20)); do
        sleep 0.05
        size=$(stat -c %s "$work/$name.log.text" 2>/dev/null || echo 0)
        if ((size == last)); then quiet=$((quiet + 1)); else quiet=0 last=$size; fi
    done
    local done_at
    done_at=$(date -r "$work/$name.log.text" +%s%N)
    [[ $(cat "$work/$name.log.text") == "$text" ]] ||
        fail "$name typed something else: $(head -c 200 "$work/$name.log.text")..."
    kill "$recorder_pid"
    echo $(((done_at - start) / 1000000))
}

backend_ms=$(time_typist backend "$type_into" --literal "$text")
wtype_ms=$(time_typist wtype wtype -- "$text")
echo "Wayland virtual keyboard: $count characters in $backend_ms ms"
echo "wtype: $count characters in $wtype_ms ms"
awk -v a="$backend_ms" -v b="$wtype_ms" \
    'BEGIN {printf "ratio backend / wtype: %.3f\n", (b > 0 ? a / b : 0)}'
