#!/usr/bin/env bash
# larkspur.exe under Wine set up by a larkspur.toml beside it (a portable install): a template
# with Tab, the module's byte order, one read per presentation and the CSV read log, typed into
# the Win32 edit window; --print-settings names the file each value came from; a bad file is a
# message box naming file:line:column and exit code 2, with nothing typed.
# Runs in the WINEPREFIX that scripts/with-wine.sh makes, on DISPLAY or on a virtual display of
# its own.
set -euo pipefail

if [[ -z "${DISPLAY:-}" ]]; then
    exec bash "$(dirname "$0")/../../../platform/x11/with_xvfb.sh" bash "$0" "$@"
fi

larkspur=$(realpath "$1") library=$(realpath "$2") target=$(realpath "$3") probe=$(realpath "$4")
work=$(realpath -m "$5")
tag=E0040150A1B2C3D4      # most significant byte first, as the reader layer stores it
as_read=D4C3B2A1500104E0  # the same ID in the order the module sends its bytes

rm -rf "$work"
mkdir -p "$work/portable" "$work/bad"
cp "$larkspur" "$library" "$work/portable/"
cp "$larkspur" "$library" "$work/bad/"

source "$(dirname "$0")/wine_session.sh"

log_file=$(winepath -w "$work/reads.csv")
cat >"$work/portable/larkspur.toml" <<TOML
[output]
template = "{id}<TAB>"
format = "as-read"
[reads]
once_per_presentation = true
[log]
file = '$log_file'
TOML

echo "--- --print-settings shows each value and the file beside the program"
(cd "$work" && exec wine "$work/portable/larkspur.exe" --print-settings --key-delay 5) &
pid=$!
wait_for 30 message-box || fail "no message box for --print-settings"
echo "$probed"
grep -q 'format = "as-read"  # from .*larkspur.toml' <<<"$probed" || fail "format not from the file"
grep -q 'key_delay_ms = 5  # from --key-delay' <<<"$probed" || fail "key delay not from the option"
grep -q 'flash = false  # from default' <<<"$probed" || fail "flash not from the default"
wait_exit "$pid" 10 || fail "the program did not end after --print-settings"
((status == 0)) || fail "--print-settings ended with $status"

echo "--- a held tag is typed once, in the module's byte order, with a Tab; the read log has it"
wine "$target" "$work/received.txt" &
target_pid=$!
sleep 1
control="$work/module.txt"
echo "TAG=" >"$control"
export LARKSPUR_FTD2XX_CONTROL="$control"
(cd "$work" && exec wine "$work/portable/larkspur.exe") &
pid=$!
wait_for 30 bar || fail "no bar window"
wine "$probe" activate "Typing target" | tr -d '\r' | tee "$work/activated.txt"
grep -q "^foreground 1$" "$work/activated.txt" || fail "the typing target did not get the foreground"
echo "TAG=$tag" >"$control"
sleep 4.5
echo "TAG=" >"$control"
sleep 2
echo "TAG=$tag" >"$control"
sleep 2
received=$(cat "$work/received.txt"; echo .)
received=${received%.}
once="$as_read"$'\t'
[[ "$received" == "$once$once" ]] ||
    fail "received $(od -An -c "$work/received.txt"), not the ID and a Tab once per presentation"
wine "$probe" activate-bar | tr -d '\r'
wine "$probe" key escape
wait_exit "$pid" 10 || fail "Escape did not end the program"
kill "$target_pid" 2>/dev/null || true
tr -d '\r' <"$work/reads.csv" >"$work/reads.txt"
[[ $(head -n 1 "$work/reads.txt") == "time,id,outcome" ]] || fail "no CSV header"
[[ $(grep -c ",$as_read,typed$" "$work/reads.txt") == 2 ]] || fail "not two typed reads logged"
(($(grep -c ",$as_read,suppressed$" "$work/reads.txt") >= 3)) || fail "held reads not logged"

echo "--- a bad settings file: a message box naming the place, exit code 2"
printf '[output]\nformat = "hex"\n' >"$work/bad/larkspur.toml"
(cd "$work" && exec wine "$work/bad/larkspur.exe") &
pid=$!
wait_for 30 message-box || fail "no message box for bad settings"
echo "$probed"
grep -q 'larkspur.toml:2:10: output.format: "hex" is not one of' <<<"$probed" ||
    fail "the message does not name the place"
wait_exit "$pid" 10 || fail "the program did not end after the message"
((status == 2)) || fail "bad settings ended with $status"

echo "PASS"
