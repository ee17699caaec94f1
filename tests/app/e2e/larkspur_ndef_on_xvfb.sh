#!/usr/bin/env bash
# End to end with what is written on the tag: a real pcscd in a mount namespace of this run's
# own, vsmartcard's virtual reader, the emulator's NFC Forum tags at it, and the unmodified
# larkspur typing their NDEF records into a recording X client on a virtual display:
#   - pcscd passes the tags' commands through (pcsc-tools' scriptor reads a Type 2 tag's pages
#     and selects a Type 4 tag's NDEF application);
#   - a Text record typed exactly with the template {text}, on US and German layouts, from a
#     Type 2 and from a Type 4 tag; a URI record with {uri};
#   - the bar window shows that text as written, as the same toolkit draws it (its picture beside
#     show_bar_state's), and its tooltip appears where the pointer rests on it; a text too long
#     for it typed whole and shown cut with an ellipsis;
#   - crafted text: a keyword's spelling typed literally; U+202E and a line feed refused, with
#     nothing typed and the character named;
#   - a tag without the record the template asks for, and damaged tags: nothing typed, and the
#     read log says no-record for the first.
# Usage: larkspur_ndef_on_xvfb.sh <larkspur> <larkspur-emulator> <recording_client> <show_bar_state>
#                                 <output directory>
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

larkspur=$1 emulator=$2 recorder=$3 show_bar=$4 out=$5

fail() {
    echo "FAIL: $*" >&2
    for log in "$out"/*.log "$out"/reads.csv; do
        [[ -s $log ]] && { echo "--- $log"; tail -n 20 "$log"; } >&2
    done
    exit 1
}
skip() { echo "SKIP: $*"; exit 77; }
source "$(dirname "$0")/xvfb_desktop.sh"
source "$(dirname "$0")/pcscd_run.sh"
source "$(dirname "$0")/pcsc_desktop.sh"

enter_pcsc_namespace "$@"
start_pcsc_desktop "NDEF Recorder" NdefRec
# What arrived, as the characters of the keysyms pressed: the recorder's text is Latin-1.
typed() { { grep '^chars: ' "$out/recorder.log" || true; } | tail -n 1 | cut -c8-; }
expected=
expect_typed() {
    expected=$1
    # shellcheck disable=SC2016  # expanded by eval, at each try
    wait_for "${2:-30}" eval '[[ $(typed) == "$expected" ]]' ||
        fail "typed '$(typed)', expected '$expected'"
}
still_typed() {
    sleep "${2:-1.5}"
    [[ $(typed) == "$1" ]] || fail "typed '$(typed)', expected still '$1'"
}

# Starts larkspur on the PC/SC reader with the template $2 and the read log $out/reads.csv; its
# log is $out/larkspur-$1.log.
larkspur_pid=
start_larkspur() {
    local name=$1 template=$2
    cat >"$out/$name.toml" <<TOML
[output]
template = "$template"
[log]
file = "$out/reads.csv"
TOML
    "$larkspur" --reader pcsc --settings "$out/$name.toml" >"$out/larkspur-$name.log" 2>&1 &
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
# Presents the tag of UID $uid with the emulator commands given, one per argument, and takes it
# away afterwards with take_away.
present() {
    local command
    card_command desk none
    for command in "$@"; do card_command desk "$command"; done
    card_command desk tag "$uid"
}
take_away() {
    card_command desk none
    sleep 1
}
# The lines larkspur logged since the mark set by `mark_log $1`.
mark_log() { log_mark=$(wc -l <"$out/larkspur-$1.log"); }
logged_since() { tail -n +$((log_mark + 1)) "$out/larkspur-$1.log"; }

pick_vpcd_ports
start_pcscd
start_card desk "$vpcd_base"
uid=04A2245A3C5D80 text='Grüße — 東京 #42'

echo "--- pcscd passes the tags' commands through"
# scriptor's answer on one line: it breaks a response after 16 bytes.
scripted() { { scriptor -r "Larkspur Desk 00 00" <<<"$1" 2>&1 || true; } | tr -s '\n ' '  '; }
present "ndef-text hi"
# Page 4 on: the NDEF TLV, a short Text record "en" "hi", the terminator.
# shellcheck disable=SC2016  # expanded by eval, at each try
wait_for 50 eval '[[ $(scripted "ff b0 00 04 10") == *"< 03 09 D1 01 05 54 02 65 6E 68 69 FE 00 00 00 00 90 00 "* ]]' ||
    fail "Read Binary through pcscd: $(scripted "ff b0 00 04 10")"
take_away
present "ndef-type 4"
# shellcheck disable=SC2016  # expanded by eval, at each try
wait_for 50 eval '[[ $(scripted "00 a4 04 00 07 d2 76 00 00 85 01 01 00") == *"< 90 00 "* ]]' ||
    fail "SELECT of the NDEF application through pcscd: $(scripted "00 a4 04 00 07 d2 76 00 00 85 01 01 00")"
take_away

echo "--- the pictures of the bar window with the text"
# reference NAME TEXT [SHOWN] draws the bar window showing TEXT with show_bar_state into
# $out/reference-NAME.png; its field shows SHOWN, by default TEXT.
reference() {
    local name=$1 text=$2 shown=${3:-$2}
    "$show_bar" text "$text" >"$out/reference-$name.out" 2>&1 &
    local pid=$!
    # shellcheck disable=SC2016  # expanded by eval, at each try
    wait_for 100 eval '[[ $(<"$out/reference-$name.out") == *"bar window: $shown"* ]]' ||
        fail "show_bar_state did not show '$shown': $(cat "$out/reference-$name.out")"
    sleep 0.5
    import -window "$(bar_window)" "$out/reference-$name.png"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    wait_for 50 eval '! bar_present' || fail "the reference bar window stayed"
}
# The text as written, and as a bar window limited to Windows-1252 showed it.
reference text "$text"
reference cp1252 'Grüße — ?? #42'
# A text too long for the field: its start, cut with an ellipsis.
long='Part 4711-A, shelf 12, row 3, building East, second floor'
reference long "$long" 'Part 4711-A, shelf'
[[ $(<"$out/reference-long.out") == *'…' ]] ||
    fail "the long text is not cut with an ellipsis: $(cat "$out/reference-long.out")"
# Whether the real bar window looks as the reference $1.
bar_shows() {
    import -window "$(bar_window)" "$out/bar-now.png" 2>/dev/null &&
        [[ $(compare -metric AE "$out/bar-now.png" "$out/reference-$1.png" null: 2>&1) == 0 ]]
}
[[ $(compare -metric AE "$out/reference-text.png" "$out/reference-cp1252.png" null: 2>&1) != 0 ]] ||
    fail "the text looks as its Windows-1252 form: no font draws its characters"
# Whether a window of larkspur's besides the bar, its tooltip, is on screen.
tooltip_shown() { (($(xdotool search --onlyvisible --class larkspur 2>/dev/null | wc -l) > 1)); }

echo "--- a Text record typed exactly, on US and German layouts, from Type 2 and Type 4 tags"
start_larkspur text "{text}"
sofar=
for layout in us de; do
    setxkbmap "$layout"
    for type in 2 4; do
        present "ndef-type $type" "ndef-text $text"
        sofar+=$text
        expect_typed "$sofar"
        wait_for 30 bar_shows text || fail "the bar window does not show '$text'"
        # The bar with the text, while the tag is still there, and its tooltip.
        if [[ $layout == de && $type == 4 ]]; then
            import -window root "$out/screenshot-text.png"
            xdotool mousemove --window "$(bar_window)" 20 8
            wait_for 50 tooltip_shown || fail "no tooltip where the pointer rests on the bar"
            sleep 0.3
            import -window root "$out/screenshot-tooltip.png"
            xdotool mousemove 600 400
        fi
        take_away
    done
done
setxkbmap us

echo "--- a text too long for the bar window: typed whole, shown cut"
present "ndef-type 2" "ndef-text $long"
sofar+=$long
expect_typed "$sofar"
wait_for 30 bar_shows long || fail "the bar window does not show the long text cut to fit"
take_away

echo "--- crafted text: a keyword's spelling is typed as it is written"
present "ndef-type 2" "ndef-text <ENTER>{id}<TAB>"
sofar+="<ENTER>{id}<TAB>"
expect_typed "$sofar"
take_away

echo "--- crafted text: U+202E and a line feed are refused, nothing typed, the character named"
# "abc", RIGHT-TO-LEFT OVERRIDE, "fed"; and "ab", LF, "cd".
for crafted in 616263E280AE666564:U+202E 61620A6364:U+000A; do
    mark_log text
    present "ndef-text-hex ${crafted%%:*}"
    # shellcheck disable=SC2016  # expanded by eval, at each try
    wait_for 30 eval '[[ $(logged_since text) == *"${crafted#*:}"* ]]' ||
        fail "the text with ${crafted#*:} was not refused naming it: $(logged_since text)"
    still_typed "$sofar" 0.5
    take_away
done
(($(grep -c ",refused" "$out/reads.csv") == 2)) || fail "the read log has not 2 refused reads"
# What was told also rests in the bar window's tooltip, for a user without a terminal.
xdotool mousemove --window "$(bar_window)" 10 5
sleep 0.2
xdotool mousemove --window "$(bar_window)" 20 8
wait_for 50 tooltip_shown || { import -window root "$out/screenshot-notice-tooltip.png"; fail "no tooltip where the pointer rests on the bar"; }
sleep 0.3
import -window root "$out/screenshot-notice-tooltip.png"
xdotool mousemove 600 400
stop_larkspur

echo "--- a URI record with {uri}"
start_larkspur uri "{uri}"
present "ndef-uri https://www.example.com/item?id=42"
sofar+="https://www.example.com/item?id=42"
expect_typed "$sofar"
take_away

echo "--- a tag without the record asked for: nothing typed, the read log says no-record"
no_records() { grep -cs ",no-record" "$out/reads.csv" || true; }
more_no_records_than() { (($(no_records) > $1)); }
for content in ndef-empty "ndef-text not a URI"; do
    before=$(no_records)
    mark_log uri
    present "$content"
    wait_for 30 more_no_records_than "$before" || fail "no no-record line in the read log for $content"
    # shellcheck disable=SC2016  # expanded by eval, at each try
    wait_for 10 eval '[[ $(logged_since uri) == *"URI record"* ]]' ||
        fail "the notice for $content does not name the record: $(logged_since uri)"
    still_typed "$sofar" 0.5
    take_away
done
import -window root "$out/screenshot-no-record.png"

echo "--- damaged tags: nothing typed, told"
for damage in length chunked bad-utf8 record-length; do
    mark_log uri
    present "ndef-uri https://example.com" "ndef-malformed $damage"
    # shellcheck disable=SC2016  # expanded by eval, at each try
    wait_for 30 eval '[[ -n $(logged_since uri) ]]' || fail "a tag damaged by $damage was not told"
    still_typed "$sofar" 0.5
    take_away
done
card_command desk ndef-malformed none
stop_larkspur
echo "ok"
