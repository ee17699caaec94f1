#!/usr/bin/env bash
# End to end with a PC/SC reader: a real pcscd in a mount namespace of this run's own, two of
# vsmartcard's virtual readers on ports picked for the run, the emulator's contactless cards at
# them, and the unmodified larkspur typing into a recording X client on a virtual display:
#   - pcscd sees the card and its UID (pcsc-tools' scriptor sends Get Data);
#   - a card held is typed once per presentation, and again after it was taken away;
#   - a card at each of two readers, and a name filter that keeps one of them;
#   - bad cards (each wrong answer to Get Data, and one leaving mid-read): nothing typed, told
#     once;
#   - pcscd restarted under a held card: reading resumes within 2 s.
# Usage: larkspur_pcsc_on_xvfb.sh <larkspur> <larkspur-emulator> <recording_client> <output directory>
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

larkspur=$1 emulator=$2 recorder=$3 out=$4

fail() {
    echo "FAIL: $*" >&2
    for log in "$out"/*.log; do
        [[ -s $log ]] && { echo "--- $log"; tail -n 20 "$log"; } >&2
    done
    exit 1
}
skip() { echo "SKIP: $*"; exit 77; }
source "$(dirname "$0")/xvfb_desktop.sh"
source "$(dirname "$0")/pcscd_run.sh"
source "$(dirname "$0")/pcsc_desktop.sh"

enter_pcsc_namespace "$@"
start_pcsc_desktop "PCSC Recorder" PcscRec
# Takes card $1 away for long enough that pcscd has seen it go: vpcd learns of it when pcscd
# next asks whether a card is present.
take_away() {
    card_command "$1" none
    sleep 1
}
typed() { { grep '^text: ' "$out/recorder.log" || true; } | tail -n 1 | cut -c7-; }

# Starts larkspur on the PC/SC readers with the given arguments; its log is
# $out/larkspur-$1.log.
larkspur_pid=
start_larkspur() {
    local name=$1
    shift
    "$larkspur" --reader pcsc "$@" >"$out/larkspur-$name.log" 2>&1 &
    larkspur_pid=$!
    pids+=("$larkspur_pid")
    wait_for 100 bar_present || fail "no bar window: $(cat "$out/larkspur-$name.log")"
    focus_recorder
}
stop_larkspur() {
    kill "$larkspur_pid"
    wait "$larkspur_pid" 2>/dev/null || true
    wait_for 50 eval '! bar_present' || fail "the bar window stayed"
}
# Waits until the recording window has $1 in all, at most $2 tenths of a second.
expected=
expect_typed() {
    expected=$1
    # shellcheck disable=SC2016  # expanded by eval, at each try
    wait_for "${2:-30}" eval '[[ $(typed) == "$expected" ]]' ||
        fail "typed '$(typed)', expected '$expected'"
}
# Holds that the recording window still has $1 after a second and a half.
still_typed() {
    sleep 1.5
    [[ $(typed) == "$1" ]] || fail "typed '$(typed)', expected still '$1'"
}

pick_vpcd_ports
start_pcscd
start_card desk "$vpcd_base"
start_card door $((vpcd_base + 2))

# The door card's UID spells "<TAB>{i" in ASCII: typed as hex, never as a key name.
desk_uid=04A2245A3C5D80 door_uid=3C5441423E7B69 told=0

echo "--- pcscd in the namespace sees the card and its UID"
card_command desk tag "$desk_uid"
wait_for 50 grep -q '^card: .* in the field' "$out/card-desk.log" || fail "the card did not reach vpcd"
get_data() {
    scriptor -r "$1" <<<"ff ca 00 00 00" 2>&1 || true
}
# shellcheck disable=SC2016  # expanded by eval, at each try
wait_for 50 eval '[[ $(get_data "Larkspur Desk 00 00") == *"< 04 A2 24 5A 3C 5D 80 90 00"* ]]' ||
    fail "Get Data through pcscd: $(get_data "Larkspur Desk 00 00")"
echo "--- the held card is back at the reader after pcscd restarted"
stop_pcscd
wait_for 50 grep -q '^vpcd closed the connection' "$out/card-desk.log" ||
    fail "the card did not see vpcd go"
start_pcscd
# shellcheck disable=SC2016  # expanded by eval, at each try
wait_for 50 eval '[[ $(get_data "Larkspur Desk 00 00") == *"< 04 A2 24 5A 3C 5D 80 90 00"* ]]' ||
    fail "Get Data after the restart: $(get_data "Larkspur Desk 00 00")"
take_away desk

desk_uid_line="$desk_uid\\r\\n" door_uid_line="$door_uid\\r\\n"

echo "--- a card held is typed once per presentation"
start_larkspur once
card_command desk tag "$desk_uid"
expect_typed "$desk_uid_line"
still_typed "$desk_uid_line"
take_away desk
card_command desk tag "$desk_uid"
expect_typed "$desk_uid_line$desk_uid_line"
take_away desk

echo "--- a card at each of two readers"
card_command door tag "$door_uid"
expect_typed "$desk_uid_line$desk_uid_line$door_uid_line"
take_away door
stop_larkspur
sofar=$(typed)

echo "--- the name filter keeps one reader, on the French layout with Caps Lock on"
setxkbmap fr
xdotool key Caps_Lock
start_larkspur filter --pcsc-reader DOOR
card_command desk tag "$desk_uid"
still_typed "$sofar"
card_command door tag "$door_uid"
expect_typed "$sofar$door_uid_line"
take_away desk
take_away door
stop_larkspur
xdotool key Caps_Lock
setxkbmap us
sofar=$(typed)

echo "--- bad cards: nothing typed, told once each"
start_larkspur bad
# Each answer, and what the notice about it names.
for answer in 6282:"(62 82)" 6c:"(6C 07)" 6300:"(63 00)" 6a81:"(6A 81)" short:"3 bytes" \
    long:"11 bytes" vanish:""; do
    card_command desk answer "${answer%%:*}"
    card_command desk tag "$desk_uid"
    # shellcheck disable=SC2016  # expanded by eval, at each try
    wait_for 30 eval '(($(grep -c "was not read" "$out/larkspur-bad.log" || true) >= told + 1))' ||
        fail "a card answering ${answer%%:*} was not told"
    [[ $(grep "was not read" "$out/larkspur-bad.log" | tail -n 1) == *"${answer#*:}"* ]] ||
        fail "the notice for ${answer%%:*} does not say ${answer#*:}"
    take_away desk
    told=$((told + 1))
done
still_typed "$sofar"
(($(grep -c "was not read" "$out/larkspur-bad.log") == told)) ||
    fail "bad cards told $(grep -c "was not read" "$out/larkspur-bad.log") times for $told cards"
card_command desk answer uid
stop_larkspur

echo "--- pcscd restarted: reading resumes within 2 s"
start_larkspur restart
card_command desk tag "$desk_uid"
expect_typed "$sofar$desk_uid_line"
stop_pcscd
start_pcscd
restarted=$(date +%s%N)
expect_typed "$sofar$desk_uid_line$desk_uid_line" 20
echo "typed again $((($(date +%s%N) - restarted) / 1000000)) ms after pcscd came back"
import -window root "$out/screenshot.png"
take_away desk
stop_larkspur
echo "ok"
