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
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash "$0" "$@"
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

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Polls `probe ARGS` until it succeeds or `seconds` pass; its output lands in $probed.
probed=""
wait_for() {
    local seconds=$1
    shift
    for _ in $(seq $((seconds * 5))); do
        if probed=$(wine "$probe" "$@" 2>/dev/null | tr -d '\r'); then
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# Waits for a background program to end and leaves its exit code in $status.
status=0
wait_exit() {
    local pid=$1 seconds=$2
    for _ in $(seq $((seconds * 5))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            status=0
            wait "$pid" || status=$?
            return 0
        fi
        sleep 0.2
    done
    kill "$pid" 2>/dev/null || true
    return 1
}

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

echo "--- a tag held at the reader is typed into the foreground window once per tick"
wine "$target" "$work/received.txt" &
target_pid=$!
sleep 1
control="$work/module.txt"
# The tag comes once the target has the foreground, so that every tick types into it in full.
echo "TAG=" >"$control"
export LARKSPUR_FTD2XX_CONTROL="$control" LARKSPUR_FTD2XX_LOG="$work/driver_calls.log"
(cd "$work" && exec wine "$work/installed/larkspur.exe") &
pid=$!
wait_for 30 bar || fail "no bar window"
wine "$probe" activate "Typing target" | tr -d '\r' | tee "$work/activated.txt"
grep -q "^foreground 1$" "$work/activated.txt" || fail "the typing target did not get the foreground"
echo "TAG=$tag" >"$control"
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
((ticks >= 2)) && [[ "$received" == "$expected" ]] ||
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

kill "$target_pid" 2>/dev/null || true
echo "PASS"
