#!/usr/bin/env bash
# End to end on a virtual X display with a window manager: the unmodified larkspur, in a private
# mount namespace whose /sys holds the emulated module's USB serial port and whose /dev holds the
# emulator's pseudo-terminal under the port's name, types tag IDs into a recording X client.
# The bar window's text is checked by its picture against the bar window drawn in each state by
# show_bar_state on the same display.
# Usage: larkspur_on_xvfb.sh <larkspur> <larkspur-emulator> <recording_client> <type_into_window>
#            <show_bar_state> <print_bar_geometry> <xtest_key> <output directory>
set -euo pipefail

larkspur=$1 emulator=$2 recorder=$3 type_into=$4 show_bar=$5 geometry_tool=$6 xtest_key=$7 out=$8
mkdir -p "$out"
rm -rf "${out:?}"/*

fail() {
    echo "FAIL: $*" >&2
    for log in "$out"/*.log "$out"/*.out; do
        [[ -s $log ]] && { echo "--- $log"; tail -n 20 "$log"; } >&2
    done
    exit 1
}
skip() { echo "SKIP: $*"; exit 77; }
source "$(dirname "$0")/xvfb_desktop.sh"

for tool in Xvfb openbox unshare xdotool setxkbmap import compare identify xwininfo xprop; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
unshare -m true 2>/dev/null || skip "unshare -m is not permitted here (needs root)"

# Only matters to sanitizer builds: the X keyboard library's known string read.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}suppressions=$(dirname "$0")/../asan.supp"
export ASAN_OPTIONS
export XDG_RUNTIME_DIR=$out/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The emulated module's tree lives on a tmpfs that the namespace binds as its /sys, so that
# removing the port here unplugs it there.
fake_parent=/dev/shm
[[ -d $fake_parent && -w $fake_parent ]] || fake_parent=${TMPDIR:-/tmp}
fake=$(mktemp -d "$fake_parent/larkspur-e2e-XXXXXX")

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$fake"
}
trap cleanup EXIT

start_xvfb_desktop

# Pictures of the bar window in each state, drawn by the same toolkit on the same display:
# reference NAME TEXT STATE [ID] shows STATE with show_bar_state, which says TEXT.
reference() {
    local name=$1 expected_text=$2
    shift 2
    "$show_bar" "$@" >"$out/reference-$name.out" 2>&1 &
    local pid=$!
    wait_for 100 grep -q "^bar window: $expected_text\$" "$out/reference-$name.out" ||
        fail "show_bar_state $* did not show '$expected_text'"
    sleep 0.5
    import -window "$(bar_window)" "$out/reference-$name.png"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    wait_for 50 eval '! bar_present' || fail "the reference bar window stayed"
}
tag=E00401508A3C217F
reference none 'No TQ9 Detected' none
reference empty '----' empty
reference tag "$tag\\\\r\\\\n" tag "$tag"

# Whether the real bar window looks as in state $1 (a few seconds' grace for the next tick).
bar_shows() {
    import -window "$bar" "$out/bar-now.png" 2>/dev/null &&
        [[ $(compare -metric AE "$out/bar-now.png" "$out/reference-$1.png" null: 2>&1) == 0 ]]
}

# The emulator, then the port taken away again: larkspur starts with no reader attached.
mkfifo "$out/emulator.in"
"$emulator" --root "$fake" <"$out/emulator.in" >"$out/emulator.out" 2>&1 &
pids+=($!)
exec {emulator_in}>"$out/emulator.in"
wait_for 100 grep -q '^terminal: ' "$out/emulator.out" || fail "the emulator did not start"
terminal=$(awk '/^terminal: / {print $2}' "$out/emulator.out")
port=$fake/sys/class/tty/ttyUSB0
[[ -L $port ]] || fail "the emulator laid out no port in $fake/sys"
mv "$port" "$fake/unplugged"

# Inside the namespace: /sys is the emulated tree; /dev a fresh tmpfs with the usual nodes and
# the emulator's terminal bound under the port's name.
unshare -m bash "$(dirname "$0")/reader_namespace.sh" "$fake" "$terminal" "$larkspur" >"$out/larkspur.log" 2>&1 &
larkspur_pid=$!
pids+=("$larkspur_pid")
wait_for 100 bar_present || fail "no bar window: $(cat "$out/larkspur.log")"
bar=$(bar_window)

"$recorder" "Recorder One" RecOne "$out/recorder-one.log" &
pids+=($!)
wait_for 50 grep -q '^ready' "$out/recorder-one.log" || fail "recorder one did not start"
recorder_one=$(awk '/^ready/ {print $2}' "$out/recorder-one.log")
xdotool windowactivate --sync "$recorder_one" 2>/dev/null || true

# Counts the IDs the recorder has received, each with CR LF.
ids_typed() {
    local text
    text=$({ grep '^text: ' "$out/recorder-one.log" || true; } | tail -n 1 | cut -c7-)
    { grep -o "$tag\\\\r\\\\n" <<<"$text" || true; } | wc -l
}
ids_at_least() { (($(ids_typed) >= $1)); }

echo "--- no reader at start"
wait_for 30 bar_shows none || fail "the bar window does not show 'No TQ9 Detected' at start"
sleep 1.2
bar_shows none || fail "the bar window left 'No TQ9 Detected' without a reader"
[[ $(ids_typed) == 0 ]] || fail "something was typed without a reader"

echo "--- the module plugged in, a tag held (US layout)"
mv "$fake/unplugged" "$port"
echo "tag $tag" >&"$emulator_in"
wait_for 60 bar_shows tag || fail "the bar window does not show the ID"
wait_for 80 ids_at_least 2 || fail "the ID did not arrive on two ticks"
import -window root "$out/screen.png"
us_count=$(ids_typed)

echo "--- German layout"
setxkbmap de
wait_for 80 ids_at_least $((us_count + 2)) || fail "the ID did not arrive on German"
grep -q "press Return state=0x4 " "$out/recorder-one.log" || fail "no CTRL+Enter for the line feed"

echo "--- tag taken away"
echo none >&"$emulator_in"
wait_for 60 bar_shows empty || fail "the bar window does not show '----' without a tag"
quiet_count=$(ids_typed)
sleep 1.5
[[ $(ids_typed) == "$quiet_count" ]] || fail "an ID was typed without a tag"

echo "--- unplugged"
echo "tag $tag" >&"$emulator_in"
wait_for 60 bar_shows tag || fail "the tag did not come back"
rm "$port"
wait_for 60 bar_shows none || fail "the bar window does not show 'No TQ9 Detected' after unplug"
unplugged_count=$(ids_typed)
sleep 1.5
[[ $(ids_typed) == "$unplugged_count" ]] || fail "typing went on after the unplug"

echo "--- targeting by title and by class, on both layouts"
"$recorder" "Recorder Two" RecTwo "$out/recorder-two.log" &
pids+=($!)
wait_for 50 grep -q '^ready' "$out/recorder-two.log" || fail "recorder two did not start"
# A new window takes the focus when the manager maps it, which may be after it said "ready":
# targeting starts once that has happened, so nothing moves the focus behind its back.
recorder_two=$(($(awk '/^ready/ {print $2}' "$out/recorder-two.log")))
two_is_active() { [[ $(xdotool getactivewindow 2>/dev/null) == "$recorder_two" ]]; }
wait_for 50 two_is_active || fail "recorder two did not take the focus"
last_text() { { grep '^text: ' "$1" || true; } | tail -n 1 | cut -c7-; }
for layout in us de; do
    setxkbmap "$layout"
    before_one=$(last_text "$out/recorder-one.log")
    before_two=$(last_text "$out/recorder-two.log")
    "$type_into" --title "recorder one" --literal "to one a@{b zy" >>"$out/targeting.log" ||
        fail "targeting by title gave up ($layout)"
    "$type_into" --class RecTwo --literal "to two a@{b zy" >>"$out/targeting.log" ||
        fail "targeting by class gave up ($layout)"
    sleep 0.3
    [[ $(last_text "$out/recorder-one.log") == "${before_one}to one a@{b zy" ]] ||
        fail "recorder one got '$(last_text "$out/recorder-one.log")' on $layout"
    [[ $(last_text "$out/recorder-two.log") == "${before_two}to two a@{b zy" ]] ||
        fail "recorder two got '$(last_text "$out/recorder-two.log")' on $layout"
done
"$type_into" --title "no such window" --literal "lost" >>"$out/targeting.log" &&
    fail "targeting a missing window did not give up"

echo "--- the bar window"
xwininfo -id "$bar" >"$out/xwininfo.txt"
xprop -id "$bar" >"$out/xprop.txt"
field() { awk -F: -v key="$1" '$1 ~ key {gsub(/ /, "", $2); print $2}' "$out/xwininfo.txt"; }
[[ $(field "Absolute upper-left X") == 1 ]] || fail "window x is not 1: $(cat "$out/xwininfo.txt")"
[[ $(field "Absolute upper-left Y") == 1 ]] || fail "window y is not 1: $(cat "$out/xwininfo.txt")"
expected_size=$("$geometry_tool")
actual_size="$(field "Width")x$(field "Height")"
[[ $actual_size == "$expected_size" ]] || fail "window size $actual_size, expected $expected_size"
[[ $(field "Map State") == IsViewable ]] || fail "the window is not viewable"
[[ $(field "Override Redirect State") == no ]] || fail "the window is override-redirect"
hints=$(awk -F' = ' '/^_MOTIF_WM_HINTS/ {print $2}' "$out/xprop.txt")
[[ $hints =~ ^0x[0-9a-f]*[2367abef],\ [^,]*,\ 0x0, ]] || fail "title bar not switched off: '$hints'"
grep -q '_NET_WM_WINDOW_TYPE_NORMAL' "$out/xprop.txt" || fail "not a normal window"
! grep -q '_NET_WM_STATE_ABOVE' "$out/xprop.txt" || fail "the window is kept on top"
! grep -q '_NET_WM_STATE_SKIP_TASKBAR' "$out/xprop.txt" || fail "the window has no taskbar entry"
import -window "$bar" "$out/bar-window.png"
[[ $(identify -format '%wx%h' "$out/bar-window.png") == "$expected_size" ]] ||
    fail "the screenshot is not the window's size"

echo "--- Escape ends the program"
xdotool windowactivate --sync "$bar" 2>/dev/null || true
"$xtest_key" 20 10 Escape
wait_for 100 eval "! kill -0 $larkspur_pid 2>/dev/null" || fail "Escape did not end larkspur"
status=0
wait "$larkspur_pid" || status=$?
[[ $status == 0 ]] || fail "larkspur ended with status $status"
echo "PASS: IDs typed on US and German layouts, unplug and no reader shown, targeting by" \
    "title and class; screenshot in $out/screen.png"
