#!/usr/bin/env bash
# End to end on a virtual X display: starts larkspur-demo, waits until the bar window shows a tag
# ID, checks the window with the X tools, takes a screenshot and closes the window with Escape
# typed through XTest.
# Usage: demo_on_xvfb.sh <larkspur-demo> <print_bar_geometry> <xtest_key> <output directory>
set -euo pipefail

demo=$1 geometry_tool=$2 xtest_key=$3 out=$4
mkdir -p "$out"
rm -f "$out"/*

fail() { echo "FAIL: $*" >&2; exit 1; }

# Only matters to sanitizer builds: the X keyboard library's known string read.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}suppressions=$(dirname "$0")/../asan.supp"

# A display number nobody uses.
display_number=
for n in $(seq 90 190); do
    if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
        display_number=$n
        break
    fi
done
[[ -n $display_number ]] || fail "no free X display number"
export DISPLAY=:$display_number

xvfb_pid= demo_pid=
cleanup() {
    [[ -n $demo_pid ]] && kill "$demo_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done
xdpyinfo >/dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"

"$demo" >"$out/demo.out" 2>&1 &
demo_pid=$!

# The first tag is presented a few seconds after the start; the demo prints what a cycle typed
# once the cycle has returned.
typed='^typed: "E00401508A3C217F\\r\\n"'
for _ in $(seq 300); do
    grep -q "$typed" "$out/demo.out" && break
    kill -0 "$demo_pid" 2>/dev/null || fail "larkspur-demo ended early: $(cat "$out/demo.out")"
    sleep 0.1
done
grep -q "$typed" "$out/demo.out" || fail "the ID was not typed: $(cat "$out/demo.out")"
grep -q '^bar window: "E00401508A3C217F\\r\\n"' "$out/demo.out" || fail "the ID was not shown"

window=$(xwininfo -root -tree | awk '/\("larkspur" "larkspur"\)/ && $3 !~ /^1x1/ {print $1; exit}')
[[ -n $window ]] || fail "no bar window on the display: $(xwininfo -root -tree)"

xwininfo -id "$window" >"$out/xwininfo.txt"
xprop -id "$window" >"$out/xprop.txt"
field() { awk -F: -v key="$1" '$1 ~ key {gsub(/ /, "", $2); print $2}' "$out/xwininfo.txt"; }
[[ $(field "Absolute upper-left X") == 1 ]] || fail "window x is not 1: $(cat "$out/xwininfo.txt")"
[[ $(field "Absolute upper-left Y") == 1 ]] || fail "window y is not 1: $(cat "$out/xwininfo.txt")"
expected=$("$geometry_tool")
actual="$(field "Width")x$(field "Height")"
[[ $actual == "$expected" ]] || fail "window size $actual, expected $expected"
[[ $(field "Override Redirect State") == no ]] || fail "the window is override-redirect"
[[ $(field "Map State") == IsViewable ]] || fail "the window is not viewable"

# No title bar: Motif hints with the decorations flag (0x2) set and no decorations.
hints=$(awk -F' = ' '/^_MOTIF_WM_HINTS/ {print $2}' "$out/xprop.txt")
[[ $hints =~ ^0x[0-9a-f]*[2367abef],\ [^,]*,\ 0x0, ]] || fail "title bar not switched off: '$hints'"
grep -q '_NET_WM_WINDOW_TYPE_NORMAL' "$out/xprop.txt" || fail "not a normal window"
! grep -q '_NET_WM_STATE_ABOVE' "$out/xprop.txt" || fail "the window is kept on top"
! grep -q '_NET_WM_STATE_SKIP_TASKBAR' "$out/xprop.txt" || fail "the window has no taskbar entry"

import -window "$window" "$out/bar-window.png"
[[ $(identify -format '%wx%h' "$out/bar-window.png") == "$expected" ]] ||
    fail "the screenshot is not the window's size"

"$xtest_key" 20 10 Escape
for _ in $(seq 100); do
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$demo_pid" 2>/dev/null; then
    fail "Escape did not end larkspur-demo"
fi
status=0
wait "$demo_pid" || status=$?
demo_pid=
[[ $status == 0 ]] || fail "larkspur-demo ended with status $status: $(cat "$out/demo.out")"
echo "bar window at 1,1 size $actual; screenshot in $out/bar-window.png"
