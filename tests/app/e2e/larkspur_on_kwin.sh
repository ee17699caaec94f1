#!/usr/bin/env bash
# End to end on KDE's compositor (kwin_wayland on a virtual screen) with no X display: the
# unmodified larkspur, granted KWin's fake input by a desktop entry, types the emulated module's
# tag IDs into a native Wayland window of our own on the keys of the us, de and fr layouts, of
# the second of two layouts and with Caps Lock on, and reaches the right one of two windows by its
# title through Plasma's window list, leaving no key held when SIGTERM ends it; without the grant,
# larkspur says what is missing. The engine, targeting by title, types characters of the AltGr
# level exactly on us, de and fr and names the ones the layout lacks.
# Usage: larkspur_on_kwin.sh <larkspur> <larkspur-emulator> <wayland_recorder> <type_into_window>
#            <output directory>
set -euo pipefail

out=$5
mkdir -p "$out"
rm -rf "${out:?}"/*

source "$(dirname "$0")/wayland_run.sh"
source "$(dirname "$0")/../../platform/wayland/headless_kwin.sh"
work=
cleanup() {
    stop_kwin
    if [[ -n $work ]]; then
        cp "$work"/*.log "$work"/*.text "$work"/*.out "$out"/ 2>/dev/null || true
        rm -rf "$work"
    fi
}
trap cleanup EXIT
start_kwin "$1" "$2" "$3" "$4"
larkspur=$work/bin/$(basename "$1") emulator=$work/bin/$(basename "$2")
recorder=$work/bin/$(basename "$3") type_into=$work/bin/$(basename "$4")
grant_kwin_interfaces "$larkspur" "$type_into"

tag=E00401508A3C217F
id_line="$tag\\r\\n"

# Switches KWin to a layout and waits until the recorder's keyboard has it, by its name in
# xkeyboard-config.
last_layout_is() { [[ $({ grep "^layout: " "$1" || true; } | tail -n 1) == "layout: $2" ]]; }
switch_layout() {
    local name
    case $1 in us) name="English (US)" ;; de) name=German ;; fr) name=French ;; esac
    kwin_layout "$1"
    wait_for 50 last_layout_is "$work/$2" "$name" ||
        fail "KWin did not switch to $1"
}

start_emulator "$emulator"

start_larkspur() {
    spawn "$larkspur" --sysfs "$work/module/sys" --dev "$work/module/dev" "$@" \
        >"$work/larkspur.log" 2>&1
    larkspur_pid=$!
    pids+=("$larkspur_pid")
    wait_for 100 grep -q "fake input" "$work/larkspur.log" ||
        fail "larkspur did not choose KWin's fake input: $(cat "$work/larkspur.log")"
    grep -q "Plasma's window list" "$work/larkspur.log" ||
        fail "KWin granted larkspur no window list: $(cat "$work/larkspur.log")"
    # The bar window is up once Plasma's window list has it, and cannot take the focus later.
    wait_for 100 focus --class larkspur || fail "no bar window in KWin's window list"
}
# Activates a window through Plasma's window list (with a tap on Shift, which types nothing).
focus() { run "$type_into" "$@" "<SHIFT_LOCK><SHIFT_UNLOCK>" >>"$work/type_into.log" 2>&1; }
# SIGTERM ends larkspur after the text under way, with no key left held in the window typed into.
stop_larkspur() {
    kill -TERM "$larkspur_pid"
    local status=0
    wait "$larkspur_pid" || status=$?
    [[ $status == 143 ]] || fail "larkspur ended with status $status after SIGTERM, not 143"
    [[ $({ grep '^held: ' "$work/$1" || true; } | tail -n 1) == "held: 0" ]] ||
        fail "a key stayed held in $1 after SIGTERM"
}

echo "--- a larkspur no desktop entry grants fake input says so"
"${as_user[@]}" cp "$larkspur" "$work/ungranted-larkspur"
for route in fake-input auto; do
    status=0
    run "$work/ungranted-larkspur" --keyboard-backend "$route" >"$work/ungranted.out" 2>&1 ||
        status=$?
    { [[ $status != 0 ]] && grep -q "X-KDE-Wayland-Interfaces" "$work/ungranted.out"; } ||
        fail "an ungranted larkspur ($route) did not tell why it cannot type (status $status)"
done

echo "--- larkspur with no X display picks KWin's fake input"
start_larkspur
start_recorder "Recorder One" RecOne recorder-one.log
wait_for 50 focus --title "recorder one" || fail "recorder one could not be activated"

for layout in us de fr; do
    echo "--- the ID and its line end once per tick ($layout layout)"
    # The switch comes between two texts, as a user's would.
    echo none >&"$emulator_in"
    sleep 1.5
    count=$(ids_in recorder-one.log)
    switch_layout "$layout" recorder-one.log
    echo "tag $tag" >&"$emulator_in"
    wait_for 60 ids_at_least recorder-one.log $((count + 2)) || fail "no ID arrived on $layout"
    only_ids recorder-one.log || fail "on $layout the recorder received '$(received recorder-one.log)'"
done

echo "--- the second of two layouts (us,fr) active while another window has the focus"
echo none >&"$emulator_in"
sleep 1.5
count=$(ids_in recorder-one.log)
kwin_layout us,fr
# shellcheck disable=SC2016  # the condition is evaluated anew at each try
wait_for 50 eval '[[ $(grep -c "^layout: " "$work/recorder-one.log") -ge 5 ]]' ||
    fail "KWin did not take the layouts us,fr"
kwin_active_layout 1 || fail "KWin did not switch to its second layout"
echo "tag $tag" >&"$emulator_in"
wait_for 60 ids_at_least recorder-one.log $((count + 2)) || fail "no ID arrived on us,fr"
only_ids recorder-one.log || fail "on us,fr the recorder received '$(received recorder-one.log)'"

echo "--- Caps Lock on (fr, the second layout)"
echo none >&"$emulator_in"
sleep 1.5
run "$type_into" "<CAPSLOCK_ON>" >>"$work/type_into.log" || fail "Caps Lock could not be locked"
count=$(ids_in recorder-one.log)
echo "tag $tag" >&"$emulator_in"
wait_for 60 ids_at_least recorder-one.log $((count + 2)) || fail "no ID arrived with Caps Lock on"
only_ids recorder-one.log || fail "with Caps Lock on the recorder received '$(received recorder-one.log)'"
echo none >&"$emulator_in"
sleep 1.5
run "$type_into" "<CAPSLOCK_OFF>" >>"$work/type_into.log"
stop_larkspur recorder-one.log

echo "--- targeting by title: the right one of two windows"
kwin_layout us
start_recorder "Recorder Two" RecTwo recorder-two.log
: >"$work/recorder-one.log.text"
: >"$work/recorder-two.log.text"
start_larkspur --target-title "recorder one"
wait_for 50 focus --title "recorder two" || fail "recorder two could not be activated"
echo "tag $tag" >&"$emulator_in"
wait_for 60 ids_at_least recorder-one.log 2 || fail "no ID reached the window titled Recorder One"
only_ids recorder-one.log || fail "recorder one received '$(received recorder-one.log)'"
[[ -z $(received recorder-two.log) ]] || fail "recorder two received '$(received recorder-two.log)'"
stop_larkspur recorder-one.log

echo "--- the layout's own keys, with AltGr, by title; characters a layout lacks are named"
# Literal text is Windows-1252: é € ß Ü as the program's bytes.
beyond_us=$(printf '\xe9\x80\xdf\xdc')
for case in "us:a@{b zy :é€ßÜ" "de:a@{b zy €ßÜ:é" "fr:a@{b zy é€ß:Ü"; do
    IFS=: read -r layout expected missing <<<"$case"
    switch_layout "$layout" recorder-two.log
    : >"$work/recorder-two.log.text"
    run "$type_into" --title "recorder two" --literal "a@{b zy $beyond_us" \
        >"$work/literal.out" 2>&1 || fail "targeting recorder two gave up ($layout)"
    sleep 0.3
    [[ $(received recorder-two.log) == "$expected" ]] ||
        fail "on $layout recorder two got '$(received recorder-two.log)', not '$expected'"
    named=$(grep -o 'no key for "[^"]*"' "$work/literal.out" | cut -d'"' -f2 | tr -d '\n')
    [[ $named == "$missing" ]] || fail "on $layout the missing characters named were '$named'"
done

echo "--- XWayland's DISPLAY set: the bar is an X11 window at (1,1) and leaves the focus be"
switch_layout us recorder-one.log
: >"$work/recorder-one.log.text"
wait_for 50 focus --title "recorder one" || fail "recorder one could not be activated"
spawn DISPLAY="$xdisplay" "$larkspur" --sysfs "$work/module/sys" --dev "$work/module/dev" \
    >"$work/larkspur.log" 2>&1
larkspur_pid=$!
pids+=("$larkspur_pid")
bar_window() {
    run env DISPLAY="$xdisplay" xwininfo -root -tree |
        awk '/\("larkspur" "larkspur"\)/ && $3 !~ /^1x1/ && !found {print $1; found = 1}'
}
# shellcheck disable=SC2016  # the condition is evaluated anew at each try
wait_for 100 eval '[[ -n $(bar_window) ]]' || fail "no X11 bar window: $(cat "$work/larkspur.log")"
grep -q "fake input" "$work/larkspur.log" || fail "larkspur left fake input: $(cat "$work/larkspur.log")"
corner=$(run env DISPLAY="$xdisplay" xwininfo -id "$(bar_window)" |
    awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x "," y}')
[[ $corner == 1,1 ]] || fail "the X11 bar window is at $corner, not 1,1"
wait_for 60 ids_at_least recorder-one.log 2 || fail "the bar took the focus: no ID reached recorder one"
only_ids recorder-one.log || fail "recorder one received '$(received recorder-one.log)'"
stop_larkspur recorder-one.log

echo "PASS: IDs typed once per tick on us, de, fr, the fr of us,fr and with Caps Lock on into a native" \
    "window through KWin's fake input; --target-title reached the right one of two windows;" \
    "AltGr characters exact on us, de and fr, and the ones a layout lacks named; with" \
    "XWayland the bar at (1,1) without the focus"
