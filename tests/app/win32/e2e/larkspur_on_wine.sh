#!/usr/bin/env bash
# larkspur.exe under Wine on an X display: the driver library is looked for only beside the
# program, a missing one is a clear message and a non-zero exit, a held tag is typed into the
# foreground window once per tick, the bar window sits at (1,1) in its template's size, an
# unplugged module shows "No TQ9 Detected", Enter does nothing, and Escape and the "X" button end
# the program.
# Runs in the WINEPREFIX that scripts/with-wine.sh makes, on DISPLAY or
# on a virtual display of its own. Leaves a screenshot of the bar window, the received text, the
# driver call log and each tagged tick's cost in the work folder.
set -euo pipefail

if [[ -z "${DISPLAY:-}" ]]; then
    exec bash "$(dirname "$0")/../../../platform/x11/with_xvfb.sh" bash "$0" "$@"
fi

larkspur=$(realpath "$1") library=$(realpath "$2") target=$(realpath "$3")
incomplete=$(realpath "$4") probe=$(realpath "$5") tick_sleeps=$(realpath "$6")
work=$(realpath -m "$7")
tag=E0040150A1B2C3D4  # most significant byte first, as the reader link types it

rm -rf "$work"
mkdir -p "$work/installed" "$work/alone" "$work/current" "$work/incomplete"
cp "$larkspur" "$library" "$work/installed/"
cp "$larkspur" "$incomplete" "$work/incomplete/"
cp "$larkspur" "$work/alone/"
cp "$library" "$work/current/"

source "$(dirname "$0")/wine_session.sh"

echo "--- no driver library beside the program: a message box, then a non-zero exit"
(cd "$work/alone" && exec wine ./larkspur.exe) &
pid=$!
wait_for 30 message-box || fail "no message box without the driver library"
echo "$probed"
grep -q "FTD2XX.dll" <<<"$probed" || fail "the message does not name FTD2XX.dll"
grep -q "Install the FTDI D2XX driver" <<<"$probed" || fail "the message does not say what to install"
wait_exit "$pid" 10 || fail "the program did not end after the message"
((status != 0)) || fail "exit code 0 without the driver library"
echo "exit code $status"

echo "--- the library only in the current folder is not loaded"
(cd "$work/current" && exec wine "$work/alone/larkspur.exe") &
pid=$!
wait_for 30 message-box || fail "a library in the current folder was loaded"
echo "$probed"
wait_exit "$pid" 10 || fail "the program did not end after the message"
((status != 0)) || fail "exit code 0 with the library only in the current folder"
echo "exit code $status"

echo "--- a library without one of the entry points: refused by ordinal, a non-zero exit"
(cd "$work/incomplete" && exec wine ./larkspur.exe) &
pid=$!
wait_for 30 message-box || fail "no message box for a library without ordinal 18"
echo "$probed"
grep -q "no entry point with ordinal 18 (queue status)" <<<"$probed" || fail "the ordinal is not named"
wait_exit "$pid" 10 || fail "the program did not end after the message"
((status != 0)) || fail "exit code 0 with an incomplete library"
echo "exit code $status"

echo "--- the bar window appears without taking the focus: every tick types into the target"
wine "$target" "$work/received.txt" &
target_pid=$!
sleep 1
wine "$probe" activate "Typing target" | tr -d '\r' | tee "$work/activated.txt"
grep -q "^foreground 1$" "$work/activated.txt" || fail "the typing target did not get the foreground"
control="$work/module.txt"
echo "TAG=$tag" >"$control"
export LARKSPUR_FTD2XX_CONTROL="$control" LARKSPUR_FTD2XX_LOG="$work/driver_calls.log"
(cd "$work" && exec wine "$work/installed/larkspur.exe") &
pid=$!
wait_for 30 bar || fail "no bar window"
sleep 0.5
foreground=$(wine "$probe" foreground | tr -d '\r')
echo "$foreground"
[[ $foreground == "foreground Typing target" ]] || fail "the bar window took the focus: $foreground"
if command -v import >/dev/null; then
    import -window root "$work/bar_without_focus.png"
fi

sleep 3.5
echo "TAG=" >"$control"
sleep 1.5
received=$(cat "$work/received.txt"; echo .)
received=${received%.}
once="$tag"$'\r\n'
ticks=$((${#received} / ${#once}))
expected=""
for _ in $(seq "$ticks"); do expected+=$once; done
echo "received $ticks times: $(printf '%s' "$once" | od -An -c | tr -s ' \n' ' ')"
{ ((ticks >= 2)) && [[ "$received" == "$expected" ]]; } ||
    fail "the received text is not the ID and CR LF once per tick: $(od -An -c "$work/received.txt")"

echo "--- a tagged tick's cost against the sum of its sleeps"
sleeps=$(wine "$tick_sleeps" "$tag" | tr -d '\r')
echo "$sleeps (the same tick on the virtual clock)"
# Ticks from the device count (28) to the close (2); tagged ones write the post-read frame too, the
# last write, after which come its pause and the typing.
read -r _ total _ link <<<"$sleeps"
awk -v total="$total" -v link="$link" '
    $2 == 28 { start = $1; writes = 0 }
    $2 == 4 { ++writes; lastWrite = $1 }
    $2 == 2 && writes == 6 {
        ms = ($1 - start) / 1000
        linkMs = (lastWrite - start) / 1000
        printf "tagged tick %.1f ms, %.4f times its sleeps (link %.4f, post-read and typing %.4f)\n",
               ms, ms / total, linkMs / link, (ms - linkMs) / (total - link)
    }' "$work/driver_calls.log" | tee "$work/tick_costs.txt"
echo "median: $(sort -t, -k2 "$work/tick_costs.txt" | awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }')"

echo "--- the bar window: at (1,1), the template's size, the last text"
wait_for 5 bar || fail "the bar window is gone"
echo "$probed"
grep -q "^window 1 1 " <<<"$probed" || fail "the bar window is not at (1,1)"
wait_for 5 dialog-size || fail "cannot work out the template's size"
expected=$(grep '^client' <<<"$probed")
wait_for 5 bar
grep -qx "$expected" <<<"$probed" || fail "the bar window's client area is not $expected"
grep -q "^control 1000 Edit visible 1 .* text ----$" <<<"$probed" || fail "the field does not show ----"
grep -q "^control 1001 Button visible 0 " <<<"$probed" || fail "the default button is visible"
grep -q "^control 1002 Button visible 1 .* text X$" <<<"$probed" || fail "no X button"

echo "--- the ID in the field, then the module unplugged"
echo "TAG=$tag" >"$control"
sleep 1.5
wait_for 5 bar
grep -q "^control 1000 Edit visible 1 .* text $tag\\\\r\\\\n$" <<<"$probed" || fail "the field does not show the ID"
if command -v import >/dev/null; then
    import -window root -crop 260x60+0+0 "$work/bar_window.png"
fi
echo "UNPLUGGED=1" >>"$control"
sleep 2
wait_for 5 bar
grep -q "^control 1000 Edit visible 1 .* text No TQ9 Detected$" <<<"$probed" ||
    fail "the field does not show No TQ9 Detected"

echo "--- a second larkspur.exe says so and does not start"
(cd "$work" && exec wine "$work/installed/larkspur.exe") &
second=$!
wait_for 30 message-box || fail "no message box from the second larkspur.exe"
echo "$probed"
grep -q "Larkspur is already running" <<<"$probed" || fail "the second one did not say why"
wait_exit "$second" 10 || fail "the second larkspur.exe did not end"
((status == 1)) || fail "the second larkspur.exe ended with $status"
kill -0 "$pid" 2>/dev/null || fail "the first larkspur.exe went away"

echo "--- the module held by another program: one message box, gone by itself once it opens"
printf 'UNPLUGGED=0\nBUSY=1\n' >"$control"
wait_for 10 message-box || fail "no message box for a module another program holds"
echo "$probed"
grep -q "another program is using it" <<<"$probed" || fail "the message does not say the reader is in use"
sleep 2.5
if wine "$probe" message-box >/dev/null 2>&1; then fail "the busy module was told twice"; fi
echo "TAG=" >"$control"
sleep 1.5
printf 'UNPLUGGED=0\nBUSY=1\n' >"$control"
wait_for 10 message-box-shown || fail "no message box when the module was held again"
echo "TAG=" >"$control"
sleep 2
if wine "$probe" message-box-shown >/dev/null 2>&1; then
    fail "the message box stayed after the module opened again"
fi
wait_for 5 bar
grep -q "^control 1000 Edit visible 1 .* text ----$" <<<"$probed" || fail "the field does not show ---- after the module opened again"
echo "UNPLUGGED=1" >"$control"
sleep 2

echo "--- Enter in the field clicks the hidden default button, which does nothing"
wine "$probe" activate-bar | tr -d '\r'
wine "$probe" key return
sleep 1
kill -0 "$pid" 2>/dev/null || fail "Enter ended the program"
wait_for 5 bar || fail "Enter closed the bar window"
grep -q "^control 1000 Edit visible 1 .* text No TQ9 Detected$" <<<"$probed" || fail "Enter changed the field"

echo "--- Escape ends the program"
wine "$probe" key escape
wait_exit "$pid" 10 || fail "Escape did not end the program"
echo "exit code $status"

echo "--- the X button ends the program"
(cd "$work" && exec wine "$work/installed/larkspur.exe") &
pid=$!
wait_for 30 bar || fail "no bar window"
wine "$probe" click-x
wait_exit "$pid" 10 || fail "the X button did not end the program"
echo "exit code $status"

echo "--- --autostart on and off write and remove the user's Run entry"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
for switch in on off; do
    (cd "$work" && exec wine "$work/installed/larkspur.exe" --autostart "$switch") &
    pid=$!
    wait_for 30 message-box || fail "no message box for --autostart $switch"
    echo "$probed"
    wait_exit "$pid" 10 || fail "--autostart $switch did not end"
    ((status == 0)) || fail "--autostart $switch ended with $status"
    entry=$(wine reg query "$run_key" /v Larkspur 2>/dev/null | tr -d '\r' | grep Larkspur || true)
    echo "Run entry: ${entry:-none}"
    if [[ $switch == on ]]; then
        grep -qi 'REG_SZ.*"[A-Z]:\\.*\\installed\\larkspur.exe"' <<<"$entry" ||
            fail "--autostart on did not write the program's quoted path: '$entry'"
    else
        [[ -z $entry ]] || fail "--autostart off left '$entry'"
    fi
done
(cd "$work" && exec wine "$work/installed/larkspur.exe" --autostart maybe) &
pid=$!
wait_for 30 message-box || fail "no message box for a wrong argument"
echo "$probed"
{ grep -q "maybe" <<<"$probed" && grep -q "try --help" <<<"$probed"; } ||
    fail "a wrong argument was not told"
wait_exit "$pid" 10 || fail "a wrong argument did not end the program"
((status == 2)) || fail "a wrong argument ended with $status"

kill "$target_pid" 2>/dev/null || true
echo "PASS"
