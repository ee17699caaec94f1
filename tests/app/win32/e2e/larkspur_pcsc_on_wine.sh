#!/usr/bin/env bash
# larkspur.exe under Wine with PC/SC readers: Wine's winscard.dll is a stub, so the tests' own
# stands in for the smart-card service beside the program (WINEDLLOVERRIDES winscard=n), played
# through a control file. A card's arrival is typed once into the foreground window, again
# after it was taken away; a card with a bad answer is not typed; the service stopping with the
# last reader and starting with the next one (SCARD_E_NO_SERVICE in between) does not stop the
# reading; and waiting for cards is no busy loop. With no FTDI driver library, the default
# reader choice runs when a PC/SC reader is attached at start, and ends with the driver's message
# when none is. A tag with an NDEF Text record is typed exactly with the template {text} into a
# Unicode window, and the bar window holds the text as written, in its field and its tooltip.
# Runs in the WINEPREFIX that scripts/with-wine.sh makes, on DISPLAY or on a virtual display of
# its own.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

if [[ -z "${DISPLAY:-}" ]]; then
    exec bash "$(dirname "$0")/../../../platform/x11/with_xvfb.sh" bash "$0" "$@"
fi

larkspur=$(realpath "$1") library=$(realpath "$2") target=$(realpath "$3") probe=$(realpath "$4")
work=$(realpath -m "$5")
uid=04A2245A3C5D80 reader="Larkspur Contactless 0"

rm -rf "$work"
mkdir -p "$work/pcsc"
# No FTDI driver library beside it: a PC/SC reader alone needs none.
cp "$larkspur" "$library" "$work/pcsc/"

source "$(dirname "$0")/wine_session.sh"

export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winscard=n"
control=$work/service.txt
export LARKSPUR_WINSCARD_CONTROL=$control LARKSPUR_WINSCARD_LOG=$work/winscard_calls.log
play() { printf '%s\n' "$@" >"$control.new" && mv "$control.new" "$control"; }
play "READERS=$reader" "CARD="

# Waits until the target has received $1 in all, at most $2 seconds (files compared, so that
# line ends count).
expect_received() {
    printf %s "$1" >"$work/expected.txt"
    for _ in $(seq $((${2:-5} * 10))); do
        cmp -s "$work/received.txt" "$work/expected.txt" && return 0
        sleep 0.1
    done
    fail "received $(od -An -c "$work/received.txt"), expected $(od -An -c "$work/expected.txt")"
}

echo "--- no FTDI driver and the default reader choice: a PC/SC reader attached at start will do"
play "READERS=" "CARD="
(cd "$work" && exec wine "$work/pcsc/larkspur.exe") >"$work/larkspur-auto.log" 2>&1 &
pid=$!
wait_for 30 message-box || fail "no message box without the driver library or a PC/SC reader"
echo "$probed"
grep -q "FTD2XX.dll" <<<"$probed" || fail "the message does not name FTD2XX.dll"
wait_exit "$pid" 10 || fail "the program did not end after the message"
play "READERS=$reader" "CARD="
(cd "$work" && exec wine "$work/pcsc/larkspur.exe") >>"$work/larkspur-auto.log" 2>&1 &
pid=$!
wait_for 30 bar || fail "no bar window with a PC/SC reader attached and no FTDI driver"
wine "$probe" activate-bar | tr -d '\r'
wine "$probe" key escape
wait_exit "$pid" 10 || fail "Escape did not end the program"

wine "$target" "$work/received.txt" &
target_pid=$!
sleep 1
(cd "$work" && exec wine "$work/pcsc/larkspur.exe" --reader pcsc) >"$work/larkspur.log" 2>&1 &
pid=$!
wait_for 30 bar || fail "no bar window"
# The typing target in the foreground again, after a message box had it.
activate_target() {
    wine "$probe" activate "Typing target" | tr -d '\r' >"$work/activated.txt"
    grep -q "^foreground 1$" "$work/activated.txt" ||
        fail "the typing target did not get the foreground"
}
# The message box that tells the user $1, answered.
expect_told() {
    wait_for 10 message-box || fail "no message box saying $1"
    echo "$probed"
    grep -q -- "$1" <<<"$probed" || fail "the message box does not say $1"
    activate_target
}
activate_target
line=$uid$'\r\n'

echo "--- a card's arrival is typed once, and again after it was taken away"
play "READERS=$reader" "CARD=$uid"
expect_received "$line"
sleep 1.5
expect_received "$line" 1
play "READERS=$reader" "CARD="
sleep 0.5
play "READERS=$reader" "CARD=$uid"
expect_received "$line$line"

echo "--- waiting for cards is no busy loop"
calls_before=$(grep -c '^SCardGetStatusChangeA' "$LARKSPUR_WINSCARD_LOG" || true)
sleep 2
calls=$(($(grep -c '^SCardGetStatusChangeA' "$LARKSPUR_WINSCARD_LOG" || true) - calls_before))
echo "GetStatusChange calls in 2 s with a card held: $calls"
((calls < 20)) || fail "$calls calls to GetStatusChange in 2 s"

echo "--- a card that answers 63 00 is not typed"
play "READERS=$reader" "CARD="
sleep 0.5
play "READERS=$reader" "CARD=$uid" "ANSWER=6300"
expect_told "(63 00)"
expect_received "$line$line" 1

echo "--- the service stops with the last reader and starts with the next: reading goes on"
play "READERS=" "CARD="
for _ in $(seq 50); do
    grep -q '^SCardEstablishContext 0x8010001D' "$LARKSPUR_WINSCARD_LOG" && break
    sleep 0.1
done
grep -q '^SCardEstablishContext 0x8010001D' "$LARKSPUR_WINSCARD_LOG" ||
    fail "larkspur did not try to make a new context while the service was stopped"
expect_told "SCardSvr"
play "READERS=$reader" "CARD=$uid"
expect_received "$line$line$line" 3

wine "$probe" activate-bar | tr -d '\r'
wine "$probe" key escape
wait_exit "$pid" 10 || fail "Escape did not end the program"
kill "$target_pid" 2>/dev/null || true

echo "--- a Text record typed exactly into a Unicode window with the template {text}"
play "READERS=$reader" "CARD="
wine "$target" --utf8 "$work/received.txt" &
target_pid=$!
sleep 1
(cd "$work" && exec wine "$work/pcsc/larkspur.exe" --reader pcsc --template "{text}") \
    >"$work/larkspur-ndef.log" 2>&1 &
pid=$!
wait_for 30 bar || fail "no bar window with the template {text}"
activate_target
text='Grüße — 東京 #42'
play "READERS=$reader" "CARD=$uid" "NDEF_TEXT=$text"
expect_received "$text"
wait_for 10 bar-text || fail "no bar window to read"
[[ $probed == "field $text" ]] || fail "the bar window's field holds '$probed', not '$text'"
wait_for 10 bar-tooltip || fail "no tooltip where the pointer rests on the bar window"
[[ $probed == "tooltip $text" ]] || fail "the bar window's tooltip shows '$probed', not '$text'"
play "READERS=$reader" "CARD="
sleep 0.5
play "READERS=$reader" "CARD=$uid" "NDEF_TYPE=4" "NDEF_TEXT=$text"
expect_received "$text$text"
wine "$probe" activate-bar | tr -d '\r'
wine "$probe" key escape
wait_exit "$pid" 10 || fail "Escape did not end the program"
kill "$target_pid" 2>/dev/null || true
echo "ok"
