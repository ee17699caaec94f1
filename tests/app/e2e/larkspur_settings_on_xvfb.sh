#!/usr/bin/env bash
# End to end on a virtual X display with a window manager: the unmodified larkspur, set up by a
# settings file and command-line options, with the emulated module behind a private mount
# namespace (as in larkspur_on_xvfb.sh), typing into recording X clients:
#   - a template with Tab, the decimal format and one read per presentation: a tag held for 5 s
#     is typed once, and again after it has been away; every read lands in the CSV read log;
#   - a target title: the ID reaches the named one of two windows, not the one with the focus,
#     and a title no window has gets nothing;
#   - bad settings: one line naming file:line:column, exit status 2, no window, nothing typed.
# Usage: larkspur_settings_on_xvfb.sh <larkspur> <larkspur-emulator> <recording_client> <output directory>
set -euo pipefail

larkspur=$1 emulator=$2 recorder=$3 out=$4
mkdir -p "$out"
rm -rf "${out:?}"/*

fail() {
    echo "FAIL: $*" >&2
    for log in "$out"/*.log "$out"/*.out "$out"/*.csv; do
        [[ -s $log ]] && { echo "--- $log"; tail -n 20 "$log"; } >&2
    done
    exit 1
}
skip() { echo "SKIP: $*"; exit 77; }
source "$(dirname "$0")/xvfb_desktop.sh"

for tool in Xvfb openbox unshare xdotool xwininfo xprop import; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
unshare -m true 2>/dev/null || skip "unshare -m is not permitted here (needs root)"

ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}suppressions=$(dirname "$0")/../asan.supp"
export ASAN_OPTIONS
export XDG_RUNTIME_DIR=$out/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No settings file of the user's may leak into the runs.
export XDG_CONFIG_HOME=$out/config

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

mkfifo "$out/emulator.in"
"$emulator" --root "$fake" <"$out/emulator.in" >"$out/emulator.out" 2>&1 &
pids+=($!)
exec {emulator_in}>"$out/emulator.in"
wait_for 100 grep -q '^terminal: ' "$out/emulator.out" || fail "the emulator did not start"
terminal=$(awk '/^terminal: / {print $2}' "$out/emulator.out")

# Starts larkspur in the namespace with the given arguments; its log is $out/larkspur-$1.log.
larkspur_pid=
start_larkspur() {
    local name=$1
    shift
    unshare -m bash "$(dirname "$0")/reader_namespace.sh" "$fake" "$terminal" "$larkspur" "$@" \
        >"$out/larkspur-$name.log" 2>&1 &
    larkspur_pid=$!
    pids+=("$larkspur_pid")
    wait_for 100 bar_present || fail "no bar window: $(cat "$out/larkspur-$name.log")"
}
stop_larkspur() {
    kill "$larkspur_pid"
    wait "$larkspur_pid" 2>/dev/null || true
    wait_for 50 eval '! bar_present' || fail "the bar window stayed"
}

# Starts a recording client; its window id is left in $recorder_window.
recorder_window=
start_recorder() {
    "$recorder" "$1" "$2" "$out/$3.log" >/dev/null &
    pids+=($!)
    wait_for 50 grep -q '^ready' "$out/$3.log" || fail "$1 did not start"
    recorder_window=$(awk '/^ready/ {print $2}' "$out/$3.log")
}
# Gives the focus to window $1 and waits until the manager says it has it: a window mapped late
# (the bar window, a recorder) may take the focus after it said it was up.
focus_on() {
    local window=$(($1))
    for _ in $(seq 50); do
        xdotool windowactivate --sync "$window" 2>/dev/null || true
        [[ $(xdotool getactivewindow 2>/dev/null) == "$window" ]] && return 0
        sleep 0.1
    done
    fail "window $1 did not take the focus"
}
last_text() { { grep '^text: ' "$out/$1.log" || true; } | tail -n 1 | cut -c7-; }

tag=E00401508A3C217F
decimal=16142028409830908287  # the stored ID read as one number

start_recorder "Recorder One" RecOne recorder-one
one=$recorder_window
start_recorder "Recorder Two" RecTwo recorder-two

echo "--- template with Tab, decimal, once per presentation, read log"
cat >"$out/once.toml" <<TOML
[output]
template = "{id}<TAB>"
format = "decimal"
[reads]
once_per_presentation = true
[log]
file = "$out/reads.csv"
TOML
start_larkspur once --settings "$out/once.toml"
sleep 0.5
focus_on "$one"
echo "tag $tag" >&"$emulator_in"
# shellcheck disable=SC2016  # the condition is evaluated anew at each try
wait_for 50 eval '[[ $(last_text recorder-one) == "$decimal\\x09" ]]' ||
    fail "recorder one got '$(last_text recorder-one)', not the decimal ID and a Tab"
sleep 5
[[ $(last_text recorder-one) == "$decimal\\x09" ]] ||
    fail "a tag held for 5 s was typed more than once: '$(last_text recorder-one)'"
import -window root "$out/screen-once.png"
echo none >&"$emulator_in"
sleep 2.5
echo "tag $tag" >&"$emulator_in"
# shellcheck disable=SC2016  # the condition is evaluated anew at each try
wait_for 50 eval '[[ $(last_text recorder-one) == "$decimal\\x09$decimal\\x09" ]]' ||
    fail "the tag presented again was not typed again: '$(last_text recorder-one)'"
stop_larkspur
[[ $(head -n 1 "$out/reads.csv" | tr -d '\r') == "time,id,outcome" ]] || fail "no CSV header"
typed=$(grep -c ",$decimal,typed" "$out/reads.csv" || true)
suppressed=$(grep -c ",$decimal,suppressed" "$out/reads.csv" || true)
((typed == 2)) || fail "the read log has $typed typed reads, not 2"
((suppressed >= 4)) || fail "the read log has $suppressed suppressed reads while the tag was held"
grep -qvE '^time,id,outcome'$'\r''$|^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]{12}Z,[0-9]+,(typed|suppressed)'$'\r''$' "$out/reads.csv" &&
    fail "a read log line is malformed"
[[ -z $(last_text recorder-two) ]] || fail "recorder two got text without being targeted"

echo "--- targeting by title reaches the right one of two windows"
echo none >&"$emulator_in"
before_one=$(last_text recorder-one)
start_larkspur target --target-title "recorder two"
sleep 0.5
focus_on "$one"
echo "tag $tag" >&"$emulator_in"
# shellcheck disable=SC2016  # the condition is evaluated anew at each try
wait_for 50 eval '[[ $(last_text recorder-two) == "$tag\\r\\n"* ]]' ||
    fail "recorder two got '$(last_text recorder-two)'"
echo none >&"$emulator_in"
stop_larkspur
[[ $(last_text recorder-one) == "$before_one" ]] || fail "recorder one got text meant for two"

echo "--- a title no window has: nothing typed"
before_one=$(last_text recorder-one) before_two=$(last_text recorder-two)
start_larkspur missing --target-title "no such window" --exact-title
echo "tag $tag" >&"$emulator_in"
sleep 3
import -window root "$out/screen-no-target.png"
echo none >&"$emulator_in"
stop_larkspur
[[ $(last_text recorder-one) == "$before_one" && $(last_text recorder-two) == "$before_two" ]] ||
    fail "text was typed although no window matched"

echo "--- bad settings: one line, exit 2, nothing started"
printf '[output]\ntemplate = "{id}<TAB>"\n[reads]\nabsent_ticks = 0\n' >"$out/bad.toml"
status=0
"$larkspur" --settings "$out/bad.toml" >"$out/bad.out" 2>&1 || status=$?
((status == 2)) || fail "bad settings ended with status $status"
[[ $(wc -l <"$out/bad.out") == 1 ]] || fail "bad settings printed more than one line"
grep -q "^larkspur: $out/bad.toml:4:16: reads.absent_ticks: 0 is out of range" "$out/bad.out" ||
    fail "the message does not name the place: $(cat "$out/bad.out")"
status=0
"$larkspur" --no-such-option >"$out/bad-option.out" 2>&1 || status=$?
((status == 2)) || fail "an unknown option ended with status $status"
[[ $(cat "$out/bad-option.out") == "larkspur: unknown option --no-such-option; try --help" ]] ||
    fail "unknown option: $(cat "$out/bad-option.out")"
bar_present && fail "a bar window came up with bad settings"

echo "PASS: template with Tab, decimal, once per presentation, read log, targeting by title," \
    "bad settings; screenshots in $out"
