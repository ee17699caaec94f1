#!/usr/bin/env bash
# End to end on a headless sway (wlroots) with no X display: the unmodified larkspur types the
# emulated module's tag IDs through its virtual keyboard into a native Wayland window of our own,
# on several layouts, stops typing when the module is unplugged, leaves no key held when it ends
# by SIGTERM or Escape, targets windows through the compositor's window list, and still types
# into the native window when XWayland's $DISPLAY is set as well; and, where pcscd and
# vsmartcard's virtual reader are installed, types a tag's NDEF Text record read through a pcscd
# of its own (the run then has a mount namespace of its own, as the PC/SC runs on Xvfb do).
# Usage: larkspur_on_sway.sh <larkspur> <larkspur-emulator> <wayland_recorder> <type_into_window>
#            <output directory>
set -euo pipefail

# shellcheck source-path=SCRIPTDIR
source "$(dirname "$0")/pcscd_run.sh"
if [[ -z ${LARKSPUR_PCSC_NAMESPACE:-} && -z $(pcsc_skip_reason) ]]; then
    LARKSPUR_PCSC_NAMESPACE=1 exec unshare -m bash "$0" "$@"
fi

out=$5
mkdir -p "$out"
rm -rf "${out:?}"/*

source "$(dirname "$0")/wayland_run.sh"
for tool in grim jq; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

source "$(dirname "$0")/../../platform/wayland/headless_sway.sh"
work=
cleanup() {
    stop_sway
    if [[ -n $work ]]; then
        cp "$work"/*.log "$work"/*.text "$work"/*.out "$work"/*.png "$out"/ 2>/dev/null || true
        rm -rf "$work"
    fi
}
trap cleanup EXIT
start_sway "$1" "$2" "$3" "$4"
larkspur=$work/bin/$(basename "$1") emulator=$work/bin/$(basename "$2")
recorder=$work/bin/$(basename "$3") type_into=$work/bin/$(basename "$4")

sway_command() { run swaymsg "$@" >>"$work/swaymsg.log" 2>&1; }
window_rect() {
    run swaymsg -t get_tree | jq -c --arg id "$1" '.. | objects | select(.app_id? == $id) | .rect'
}
window_present() { [[ -n $(window_rect "$1") ]]; }

tag=E00401508A3C217F
id_line="$tag\\r\\n"


start_recorder "Recorder One" RecOne recorder-one.log

start_emulator "$emulator"
port=$work/module/sys/class/tty/ttyUSB0

# start_larkspur [VARIABLE=value...] [-- larkspur's options...]: waits for its bar window.
start_larkspur() {
    spawn_larkspur "$@"
    wait_for 100 window_present larkspur || fail "no bar window: $(cat "$work/larkspur.log")"
}
spawn_larkspur() {
    local variables=()
    while (($# > 0)) && [[ $1 != -- ]]; do
        variables+=("$1")
        shift
    done
    (($# == 0)) || shift
    spawn "${variables[@]}" "$larkspur" --sysfs "$work/module/sys" --dev "$work/module/dev" "$@" \
        >"$work/larkspur.log" 2>&1
    larkspur_pid=$!
    pids+=("$larkspur_pid")
}
said() { grep -q "$1" "$work/larkspur.log"; }
expect_route() { said "$1" || fail "larkspur did not say '$1': $(cat "$work/larkspur.log")"; }
stop_larkspur() {
    kill -TERM "$larkspur_pid"
    wait "$larkspur_pid" || true
}

echo "--- larkspur with no X display: the bar window at the top left, and only one larkspur"
start_larkspur
expect_route 'virtual keyboard'
status=0
run "$larkspur" --sysfs "$work/module/sys" --dev "$work/module/dev" >"$work/second.out" 2>&1 ||
    status=$?
{ [[ $status == 1 ]] && grep -q "already running on display wayland-" "$work/second.out"; } ||
    fail "a second larkspur on the same Wayland session did not refuse (status $status)"
bar=$(window_rect larkspur)
[[ $bar == '{"x":0,"y":0,'* ]] || fail "the bar window is not at the top left: $bar"

echo "--- the ID and its line end once per tick (US layout)"
sway_command '[app_id=RecOne] focus'
echo "tag $tag" >&"$emulator_in"
wait_for 60 ids_at_least recorder-one.log 2 || fail "the ID did not arrive on two ticks"
only_ids recorder-one.log || fail "the recorder received '$(received recorder-one.log)'"
run grim "$work/screen.png" || true

for layout in de fr; do
    echo "--- $layout layout"
    # The switch comes between two texts: sway gives every keyboard, larkspur's too, the new
    # layout's keymap, and larkspur uploads its own again before its next text. (A switch in the
    # middle of a text garbles the rest of that text.)
    echo none >&"$emulator_in"
    sleep 1.5
    count=$(ids_in recorder-one.log)
    sway_command input type:keyboard xkb_layout "$layout"
    echo "tag $tag" >&"$emulator_in"
    wait_for 60 ids_at_least recorder-one.log $((count + 2)) || fail "no ID arrived on $layout"
    only_ids recorder-one.log || fail "on $layout the recorder received '$(received recorder-one.log)'"
done

echo "--- unplugged"
wait_for 30 ends_with_id recorder-one.log
mv "$port" "$work/unplugged"
sleep 1.5
count=$(ids_in recorder-one.log)
sleep 2
[[ $(ids_in recorder-one.log) == "$count" ]] || fail "typing went on after the unplug"

echo "--- targeting by title and by class, with characters of no US key"
start_recorder "Recorder Two" RecTwo recorder-two.log
# Literal text is Windows-1252: é € ß Ü as the program's bytes.
beyond_us=$(printf '\xe9\x80\xdf\xdc')
for layout in us de fr; do
    sway_command input type:keyboard xkb_layout "$layout"
    before_one=$(received recorder-one.log)
    before_two=$(received recorder-two.log)
    run "$type_into" --title "recorder one" --literal "to one a@{b zy $beyond_us" \
        >>"$work/targeting.log" || fail "targeting by title gave up ($layout)"
    run "$type_into" --class RecTwo --literal "to two a@{b zy $beyond_us" \
        >>"$work/targeting.log" || fail "targeting by class gave up ($layout)"
    sleep 0.3
    [[ $(received recorder-one.log) == "${before_one}to one a@{b zy é€ßÜ" ]] ||
        fail "recorder one got '$(received recorder-one.log)' on $layout"
    [[ $(received recorder-two.log) == "${before_two}to two a@{b zy é€ßÜ" ]] ||
        fail "recorder two got '$(received recorder-two.log)' on $layout"
done
run "$type_into" --title "no such window" --literal "lost" >>"$work/targeting.log" &&
    fail "targeting a missing window did not give up"

echo "--- SIGTERM while typing"
sway_command '[app_id=RecOne] focus'
mv "$work/unplugged" "$port"
: >"$work/recorder-one.log.text"
wait_for 60 test -s "$work/recorder-one.log.text" || fail "typing did not start again"
kill -TERM "$larkspur_pid"
wait_for 50 eval "! kill -0 $larkspur_pid 2>/dev/null" || fail "SIGTERM did not end larkspur"
status=0
wait "$larkspur_pid" || status=$?
[[ $status == 143 ]] || fail "larkspur ended with status $status after SIGTERM, not 143"
[[ $(last_held recorder-one.log) == "held: 0" ]] || fail "a key stayed held after SIGTERM"
only_ids recorder-one.log || fail "SIGTERM cut an ID: '$(received recorder-one.log)'"

echo "--- XWayland's DISPLAY set as well: the native window still receives"
: >"$work/recorder-one.log.text"
start_larkspur DISPLAY="$xdisplay"
expect_route 'virtual keyboard'
sway_command '[app_id=RecOne] focus'
wait_for 60 ids_at_least recorder-one.log 1 || fail "no ID arrived with DISPLAY set"
only_ids recorder-one.log || fail "with DISPLAY set the recorder received '$(received recorder-one.log)'"

echo "--- Escape ends the program"
# Unplugged first, so that no ID is being typed into the bar window as Escape reaches it.
wait_for 30 ends_with_id recorder-one.log
mv "$port" "$work/unplugged"
sleep 1.5
sway_command '[app_id=larkspur] focus'
run "$type_into" "<ESC>" >>"$work/targeting.log"
wait_for 50 eval "! kill -0 $larkspur_pid 2>/dev/null" || fail "Escape did not end larkspur"
status=0
wait "$larkspur_pid" || status=$?
[[ $status == 0 ]] || fail "larkspur ended with status $status after Escape"
[[ $(last_held recorder-one.log) == "held: 0" ]] || fail "a key stayed held after Escape"

echo "--- larkspur's own target: the window whose title has the text, not the focused one"
sway_command input type:keyboard xkb_layout de
sway_command '[app_id=RecOne] focus'
: >"$work/recorder-one.log.text"
: >"$work/recorder-two.log.text"
mv "$work/unplugged" "$port"
start_larkspur -- --target-title "Recorder Two"
wait_for 60 ids_at_least recorder-two.log 2 || fail "no ID reached the targeted window"
stop_larkspur
only_ids recorder-two.log || fail "the targeted window received '$(received recorder-two.log)'"
[[ -z $(received recorder-one.log) ]] ||
    fail "the window with the focus received '$(received recorder-one.log)'"

echo "--- XTest forced: larkspur says only X11 applications receive the IDs"
spawn_larkspur DISPLAY="$xdisplay" -- --keyboard-backend xtest
wait_for 100 said 'only X11 applications receive the IDs' ||
    fail "larkspur did not tell the XTest limitation: $(cat "$work/larkspur.log")"
stop_larkspur

ndef="not run: $(pcsc_skip_reason)"
if [[ -n ${LARKSPUR_PCSC_NAMESPACE:-} ]]; then
    echo "--- a tag's Text record read through pcscd, typed exactly (de layout)"
    isolate_pcscd
    pick_vpcd_ports
    start_pcscd
    start_card desk "$vpcd_base"
    text='Grüße — 東京 #42'
    : >"$work/recorder-one.log.text"
    start_larkspur -- --reader pcsc --template "{text}"
    sway_command '[app_id=RecOne] focus'
    card_command desk "ndef-text $text"
    card_command desk tag 04A2245A3C5D80
    # shellcheck disable=SC2016  # expanded by eval, at each try
    wait_for 60 eval '[[ $(received recorder-one.log) == "$text" ]]' ||
        fail "the Text record arrived as '$(received recorder-one.log)'"
    stop_larkspur
    ndef="typed exactly"
fi
echo "PASS: IDs typed on us, de and fr into a native window, none after the unplug, targeting" \
    "by title and class, no key held after SIGTERM and Escape, native typing with DISPLAY set," \
    "larkspur's own title target, the XTest limitation told; a tag's Text record $ndef;" \
    "screenshot in $out/screen.png"
