#!/usr/bin/env bash
# End to end on a virtual X display with a window manager: the unmodified larkspur run by a
# normal user (not root, in no group but its own) against the emulator's port, as a new user
# meets it. The bar window appears without taking the focus, so the first tick types into the
# window that had it; a port the user may not open and a port another program holds are each
# told once, with what to do; a second larkspur refuses to start; SIGTERM and SIGINT in the middle
# of an ID end larkspur with 143 and 130, the ID typed to its end and no key left down; a click
# on the bar window and Escape, or its "X" button, end it.
# Usage: first_contact_on_xvfb.sh <larkspur> <larkspur-emulator> <recording_client> <hold_port>
#            <held_keys> <xtest_key> <output directory>
set -euo pipefail

larkspur=$1 emulator=$2 recorder=$3 hold_port=$4 held_keys=$5 xtest_key=$6 out=$7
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

for tool in Xvfb openbox xdotool xwininfo import setpriv; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
[[ $(id -u) == 0 ]] || skip "needs root to run larkspur as a separate normal user"

# The normal user: made here when missing, in no supplementary group (no dialout, no tty).
user="larkspur-e2e"
if ! id "$user" >/dev/null 2>&1; then
    # A run beside this one may add it at the same moment.
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user" ||
        id "$user" >/dev/null 2>&1 || skip "cannot add the user $user"
fi
uid=$(id -u "$user") gid=$(id -g "$user")

ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}suppressions=$(dirname "$0")/../asan.supp"
export ASAN_OPTIONS
work=$(mktemp -d)
chmod 755 "$work"
runtime=$work/runtime
mkdir -m 700 "$runtime"
chown "$uid:$gid" "$runtime"

# What the user runs or reads must be within that user's reach: the build and source folders may
# sit below a folder only their owner may enter, as a fresh clone under `mktemp -d` does.
mkdir -m 755 "$work/reach"
reachable() {
    local copy
    copy=$work/reach/$(basename "$1")
    cp "$1" "$copy"
    chmod a+rX "$copy"
    echo "$copy"
}
# A sanitizer's options with its suppressions file copied within reach.
options_within_reach() {
    local options=$1 file
    file=$(sed -nE 's/^(.*:)?suppressions=([^:]*).*/\2/p' <<<"$options")
    if [[ -n $file ]]; then
        options=${options//"suppressions=$file"/"suppressions=$(reachable "$file")"}
    fi
    echo "$options"
}
larkspur=$(reachable "$larkspur") hold_port=$(reachable "$hold_port")

pids=()
# The display goes last, so that nothing on it loses its connection first.
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb_desktop

# Runs a command as the normal user, with only the environment a desktop session gives it.
as_user=(setpriv --reuid="$uid" --regid="$gid" --clear-groups
    env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$runtime"
    ASAN_OPTIONS="$(options_within_reach "$ASAN_OPTIONS")"
    LSAN_OPTIONS="$(options_within_reach "${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0")")
larkspur_args=(--sysfs "$work/emulator/sys" --dev "$work/emulator/dev")
# Starts larkspur as the user; both setpriv and env exec, so $! is larkspur itself.
run_larkspur() {
    "${as_user[@]}" "$larkspur" "${larkspur_args[@]}" 2>"$1" &
    larkspur_pid=$!
    pids+=("$larkspur_pid")
}
ended() { ! kill -0 "$larkspur_pid" 2>/dev/null; }
# Waits for larkspur to end and checks its exit status.
expect_exit() {
    local want=$1 what=$2 status=0
    wait_for 100 ended || fail "larkspur did not end ($what)"
    wait "$larkspur_pid" || status=$?
    [[ $status == "$want" ]] || fail "larkspur ended with $status, not $want ($what)"
}

tag=E00401508A3C217F
"$emulator" --root "$work/emulator" --tag "$tag" >"$out/emulator.out" 2>&1 &
pids+=($!)
wait_for 100 grep -q '^terminal: ' "$out/emulator.out" || fail "the emulator did not start"
terminal=$(awk '/^terminal: / {print $2}' "$out/emulator.out")
# The port as the udev rule leaves a real module's: the group dialout may read and write it.
chgrp dialout "$terminal"
chmod 660 "$terminal"

"$recorder" "Recorder" Rec "$out/recorder.log" &
pids+=($!)
wait_for 50 grep -q '^ready' "$out/recorder.log" || fail "the recorder did not start"
recorder_window=$(($(awk '/^ready/ {print $2}' "$out/recorder.log")))
xdotool windowactivate --sync "$recorder_window" 2>/dev/null || true
focused() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
wait_for 50 focused "$recorder_window" || fail "the recorder did not take the focus"

ids_typed() {
    local text
    text=$({ grep '^text: ' "$out/recorder.log" || true; } | tail -n 1 | cut -c7-)
    { grep -o "$tag\\\\r\\\\n" <<<"$text" || true; } | wc -l
}
ids_at_least() { (($(ids_typed) >= $1)); }
told() { grep -c "$1" "$2" || true; }

echo "--- no access to the port: told once, with the group and the new login"
run_larkspur "$out/larkspur-1.log"
wait_for 100 bar_present || fail "no bar window"
sleep 0.5
focused "$recorder_window" || fail "the bar window took the focus: $(xdotool getactivewindow)"
import -window root "$out/bar-without-focus.png"
sleep 3
[[ $(told "Permission denied" "$out/larkspur-1.log") == 1 ]] ||
    fail "not told exactly once that the port may not be opened"
grep -q "cannot open the reader's port $work/emulator/dev/ttyUSB0: Permission denied. The port belongs to the group dialout" "$out/larkspur-1.log" ||
    fail "the message does not name the port and its group"
grep -q "sudo usermod -aG dialout" "$out/larkspur-1.log" || fail "the message does not say how to join"
grep -q "log out and in again" "$out/larkspur-1.log" || fail "the message does not say to log in again"
[[ $(ids_typed) == 0 ]] || fail "something was typed without access"

echo "--- access given: the first ID goes to the window that had the focus"
chmod o+rw "$terminal"
wait_for 50 grep -q "is open now" "$out/larkspur-1.log" || fail "the open was not told"
wait_for 50 ids_at_least 1 || fail "the first ID did not reach the recorder"
focused "$recorder_window" || fail "the focus moved away from the recorder"

echo "--- a second larkspur refuses"
second=0
"${as_user[@]}" "$larkspur" "${larkspur_args[@]}" >"$out/second.log" 2>&1 || second=$?
[[ $second == 1 ]] || fail "the second larkspur ended with $second, not 1"
grep -q "larkspur: already running on display $DISPLAY (process $larkspur_pid)" "$out/second.log" ||
    fail "the second larkspur did not say why it did not start"
kill -0 "$larkspur_pid" || fail "the first larkspur went away"

echo "--- the port held by another program: told once, naming it"
"${as_user[@]}" "$hold_port" "$terminal" >"$out/hold_port.out" 2>&1 &
holder=$!
pids+=("$holder")
wait_for 50 grep -q '^held' "$out/hold_port.out" || fail "hold_port did not get the port"
sleep 3
[[ $(told "Device or resource busy" "$out/larkspur-1.log") == 1 ]] ||
    fail "not told exactly once that the port is busy"
grep -q "It is held by hold_port (process $holder). Close that program." "$out/larkspur-1.log" ||
    fail "the message does not name the holder"
kill "$holder"
wait "$holder" 2>/dev/null || true
# shellcheck disable=SC2016  # the condition is evaluated anew at each try
wait_for 50 eval '[[ $(told "is open now" "$out/larkspur-1.log") == 2 ]]' ||
    fail "the port's return was not told"

# Waits until the recorder gets the first key of a new ID, then sends the signal; fails unless the
# ID was still unfinished when it went.
signal_mid_id() {
    local presses lines
    presses=$(grep -c '^press' "$out/recorder.log" || true)
    lines=$(grep -c '^line: ' "$out/recorder.log" || true)
    for _ in $(seq 500); do
        (($(grep -c '^press' "$out/recorder.log" || true) > presses)) && break
        sleep 0.01
    done
    local unfinished=0
    (($(grep -c '^line: ' "$out/recorder.log" || true) == lines)) && unfinished=1
    kill -"$1" "$larkspur_pid"
    ((unfinished)) || fail "the signal came after the ID was typed, not in the middle"
}

kill "$larkspur_pid"
expect_exit 143 "first run"
run=2
for case in TERM:143 INT:130; do
    signal=${case%%:*} status=${case##*:}
    echo "--- SIG$signal in the middle of an ID"
    run_larkspur "$out/larkspur-$run.log"
    wait_for 100 bar_present || fail "no bar window"
    before=$(ids_typed)
    signal_mid_id "$signal"
    expect_exit "$status" "SIG$signal"
    [[ $(ids_typed) == $((before + 1)) ]] || fail "the ID under way was not finished (SIG$signal)"
    [[ $({ grep '^text: ' "$out/recorder.log" || true; } | tail -n 1) == *'\r\n' ]] ||
        fail "typing stopped inside an ID (SIG$signal)"
    held=$("$held_keys")
    [[ -z $held ]] || fail "keys left down after SIG$signal: $held"
    [[ ! -s $out/larkspur-$run.log ]] || fail "larkspur said something on SIG$signal: $(cat "$out/larkspur-$run.log")"
    run=$((run + 1))
done

echo "--- a click on the bar window, then Escape; its X button"
for way in escape button; do
    run_larkspur "$out/larkspur-$run.log"
    wait_for 100 bar_present || fail "no bar window"
    bar=$(($(bar_window)))
    eval "$(xdotool getwindowgeometry --shell "$bar")"
    if [[ $way == escape ]]; then
        xdotool mousemove $((X + 20)) $((Y + HEIGHT / 2)) click 1
        wait_for 30 focused "$bar" || fail "a click did not give the bar window the focus"
        "$xtest_key" $((X + 20)) $((Y + HEIGHT / 2)) Escape
    else
        xdotool mousemove $((X + WIDTH - 6)) $((Y + HEIGHT / 2)) click 1
    fi
    expect_exit 0 "$way"
    run=$((run + 1))
done
[[ -z $("$held_keys") ]] || fail "keys left down at the end"
echo "PASS: told once each for no access and a busy port, focus kept, one instance, clean" \
    "exits on signals; screenshot in $out/bar-without-focus.png"
