#!/usr/bin/env bash
# The zip for Windows users: larkspur.exe stripped of its symbols, and a README.txt whose every
# line ends in CR LF (Notepad before Windows 10 shows LF-only text as one line) and which tells
# how to get the driver and how to start Larkspur at login.
# Usage: windows_zip.sh <zip> <work directory>
set -euo pipefail

zip=$(realpath "$1") work=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && cmake -E tar xf "$zip")
[[ -f $work/larkspur.exe && -f $work/README.txt ]] || fail "the zip lacks larkspur.exe or README.txt"

symbols=$(x86_64-w64-mingw32-nm "$work/larkspur.exe" 2>&1 || true)
[[ $symbols == *"no symbols"* ]] || fail "larkspur.exe is not stripped: $(wc -l <<<"$symbols") symbols"

lines=$(wc -l <"$work/README.txt")
crlf=$(grep -c $'\r$' "$work/README.txt" || true)
((lines > 0 && crlf == lines)) || fail "README.txt: $crlf of $lines lines end in CR LF"
for words in "FTDI D2XX drivers" "--autostart on" "--autostart off" "shell:startup" \
    "already running" "another program is using it"; do
    grep -qF -- "$words" "$work/README.txt" || fail "README.txt does not mention '$words'"
done
! grep -qiE 'https?://' "$work/README.txt" || fail "README.txt holds a link"
echo "PASS: $(basename "$zip"): larkspur.exe stripped ($(stat -c %s "$work/larkspur.exe") bytes), README.txt with CR LF on all $lines lines"
