#!/usr/bin/env bash
# End to end on a headless mutter (GNOME's compositor) with no X display: the unmodified
# larkspur finds no portal on the private session bus, types the emulated module's tag IDs
# through mutter's own remote desktop interface into a native Wayland window of our own, on the
# us, de and fr layouts (fr moves letters and puts the digits on Shift), with the first key of
# the session arriving, and leaves no key held when it ends by SIGTERM.
# Usage: larkspur_on_mutter.sh <larkspur> <larkspur-emulator> <wayland_recorder>
#            <locale1_stand_in> <output directory>
set -euo pipefail

out=$5
mkdir -p "$out"
rm -rf "${out:?}"/*

skip() { echo "SKIP: $*"; exit 77; }
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log "$work"/*.out; do
        [[ -s $log ]] && { echo "--- $log"; tail -n 20 "$log"; } >&2
    done
    exit 1
}

source "$(dirname "$0")/../../platform/wayland/headless_mutter.sh"
work=
cleanup() {
    stop_session
    if [[ -n $work ]]; then
        cp "$work"/*.log "$work"/*.text "$work"/*.out "$out"/ 2>/dev/null || true
        rm -rf "$work"
    fi
}
trap cleanup EXIT
prepare_mutter "$4" "$1" "$2" "$3"
larkspur=$work/bin/$(basename "$1") emulator=$work/bin/$(basename "$2")
recorder=$work/bin/$(basename "$3")

wait_for() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}

tag=E00401508A3C217F
# What a read types, with the layout's own character (set per layout) after the ID.
id_line=
received() { cat "$work/$1.text" 2>/dev/null || true; }
ids_in() { { grep -oF "$id_line" <<<"$(received "$1")" || true; } | wc -l; }
# The recorder received nothing but whole IDs with their line ends.
only_ids() {
    local text
    text=$(received "$1")
    [[ -z ${text//"$id_line"/} ]]
}
ids_at_least() { (($(ids_in "$1") >= $2)); }
ends_with_id() { [[ $(received "$1") == *"$id_line" ]]; }
last_held() { { grep '^held: ' "$work/$1" || true; } | tail -n 1; }

mkfifo "$work/emulator.in"
chmod 666 "$work/emulator.in"
# Read and write, so that opening the pipe does not wait for a writer; not through spawn, whose
# background command would read /dev/null.
"${as_user[@]}" "${environment[@]}" "$emulator" --root "$work/module" <>"$work/emulator.in" \
    >"$work/emulator.out" 2>&1 &
pids+=($!)
exec {emulator_in}>"$work/emulator.in"
wait_for 100 grep -q '^dev: ' "$work/emulator.out" || fail "the emulator did not start"

# After the ID a character that only the layout has a key for (the template's text is
# Windows-1252): typed only when mutter applies that layout and larkspur finds the key in it.
declare -A own=([us]='' [de]=$'\xdf' [fr]=$'\xe9')
declare -A own_received=([us]='' [de]='ß' [fr]='é')
for layout in us de fr; do
    echo "--- $layout layout"
    start_mutter "$layout"
    log=recorder-$layout.log
    id_line="$tag${own_received[$layout]}\\r\\n"
    spawn WAYLAND_DISPLAY="$wayland_display" "$larkspur" --sysfs "$work/module/sys" \
        --dev "$work/module/dev" --template "{id}${own[$layout]}"$'\r\n' \
        >"$work/larkspur-$layout.log" 2>&1
    larkspur_pid=$!
    pids+=("$larkspur_pid")
    wait_for 100 grep -q 'typing through' "$work/larkspur-$layout.log" ||
        fail "larkspur did not start on $layout: $(cat "$work/larkspur-$layout.log")"
    grep -q "mutter's remote desktop" "$work/larkspur-$layout.log" ||
        fail "larkspur chose another route: $(cat "$work/larkspur-$layout.log")"
    grep -q 'targeting finds no window' "$work/larkspur-$layout.log" ||
        fail "larkspur did not say that targeting cannot work"
    # mutter gives the focus to the newest window: the recorder, after larkspur's bar.
    sleep 0.5
    spawn WAYLAND_DISPLAY="$wayland_display" "$recorder" "Recorder $layout" "Rec$layout" \
        "$work/$log"
    pids+=($!)
    wait_for 50 grep -qs '^ready' "$work/$log" || fail "the recorder did not start on $layout"

    echo "tag $tag" >&"$emulator_in"
    wait_for 60 ids_at_least "$log" 2 || fail "the ID did not arrive on two ticks on $layout:" \
        "'$(received "$log")'"
    only_ids "$log" || fail "on $layout the recorder received '$(received "$log")'"
    echo "$layout: $(received "$log")"

    wait_for 30 ends_with_id "$log"
    kill -TERM "$larkspur_pid"
    wait_for 50 eval "! kill -0 $larkspur_pid 2>/dev/null" || fail "SIGTERM did not end larkspur"
    status=0
    wait "$larkspur_pid" || status=$?
    [[ $status == 143 ]] || fail "larkspur ended with status $status after SIGTERM, not 143"
    [[ $(last_held "$log") == "held: 0" ]] || fail "a key stayed held after SIGTERM on $layout"
    only_ids "$log" || fail "SIGTERM cut an ID on $layout: '$(received "$log")'"
    ! grep -q 'has no key\|session ended' "$work/larkspur-$layout.log" ||
        fail "larkspur complained on $layout: $(cat "$work/larkspur-$layout.log")"
    echo none >&"$emulator_in"
    stop_mutter
done
echo "PASS: IDs typed whole, first key included, through mutter's remote desktop on us, de and" \
    "fr into a native window; targeting reported unsupported; no key held after SIGTERM"
