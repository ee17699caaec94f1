#!/usr/bin/env bash
# The exact ID on every keyboard layout. The unmodified larkspur, with the emulated module holding
# a tag, types into a recording X client while the layout changes under it: every layout of the
# installed xkeyboard-config list, then variants, options, groups and lock states that have gone
# wrong before. After each switch the next ID typed must be the tag's exactly, and the locked
# modifiers and the group as they were. Then the first key after a switch: with the tag taken
# away, the engine on the real backend types the ID the moment each of a few switches is done.
# Prints one line per case and the count that passed.
# Usage: layout_sweep.sh <larkspur> <larkspur-emulator> <recording_client> <type_into_window>
#            <xkb_state> <output directory>
set -euo pipefail

larkspur=$1 emulator=$2 recorder=$3 type_into=$4 xkb_state=$5 out=$6
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
rm -rf "${out:?}"/*

fail() {
    echo "FAIL: $*" >&2
    for log in "$out"/*.log; do
        [[ -s $log ]] && { echo "--- $log"; grep -v '^text: ' "$log" | tail -n 20; } >&2
    done
    exit 1
}
skip() { echo "SKIP: $*"; exit 77; }
source "$(dirname "$0")/xvfb_desktop.sh"

for tool in Xvfb openbox unshare xdotool setxkbmap xprop xwininfo; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
unshare -m true 2>/dev/null || skip "unshare -m is not permitted here (needs root)"
rules=/usr/share/X11/xkb/rules/evdev.lst
[[ -r $rules ]] || skip "no xkeyboard-config list at $rules"

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}suppressions=$here/../asan.supp"
export XDG_RUNTIME_DIR=$out/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

fake_parent=/dev/shm
[[ -d $fake_parent && -w $fake_parent ]] || fake_parent=${TMPDIR:-/tmp}
fake=$(mktemp -d "$fake_parent/larkspur-sweep-XXXXXX")

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$fake"
}
trap cleanup EXIT

start_xvfb_desktop

# Every ID shows all sixteen hex digits.
tag=E08451B9D6C2A37F
expected="$tag\\r\\n"

mkfifo "$out/emulator.in"
"$emulator" --root "$fake" --tag "$tag" <"$out/emulator.in" >"$out/emulator.log" 2>&1 &
pids+=($!)
exec {emulator_in}>"$out/emulator.in"
wait_for 100 grep -q '^terminal: ' "$out/emulator.log" || fail "the emulator did not start"
terminal=$(awk '/^terminal: / {print $2}' "$out/emulator.log")

unshare -m bash "$here/reader_namespace.sh" "$fake" "$terminal" "$larkspur" \
    >"$out/larkspur.log" 2>&1 &
pids+=($!)
# Matched on the whole tree: a reader that leaves at the first match would fail the writer.
bar_present() { [[ $(xwininfo -root -tree) == *'("larkspur" "larkspur")'* ]]; }
wait_for 100 bar_present || fail "no bar window"

# The recorder comes up after the bar window, so the focus is the recorder's.
"$recorder" "Sweep Recorder" SweepRec "$out/recorder.log" &
pids+=($!)
wait_for 50 grep -q '^ready' "$out/recorder.log" || fail "the recorder did not start"
recorder_window=$(awk '/^ready/ {print $2}' "$out/recorder.log")
xdotool windowactivate --sync "$recorder_window" 2>/dev/null || true

lines() { grep -c '^line: ' "$out/recorder.log" || true; }
line_at() { grep '^line: ' "$out/recorder.log" | sed -n "${1}p" | cut -c7-; }
more_lines_than() { (($(lines) > $1)); }
wait_for 150 more_lines_than 0 || fail "larkspur typed no ID"

passed=0
failed=0
# Whether an ID has just arrived: the next one is a tick away, time enough for a switch.
just_typed=false
# One case: $1 its name, $2 setxkbmap's arguments, $3 xkb_state's (group and locks to set).
# The switch follows an ID at once, so that the next ID is typed whole after it.
check() {
    local name=$1 layout_args=$2 state_args=${3:-}
    local count
    if ! $just_typed; then
        count=$(lines)
        wait_for 50 more_lines_than "$count" || fail "larkspur stopped typing before $name"
    fi
    just_typed=false
    "$xkb_state" --group 0 --unlock 0xff >/dev/null
    local words args=(-option "")
    read -ra words <<<"$layout_args"
    [[ " ${words[*]} " == *" -variant "* ]] || args+=(-variant "")
    if ! setxkbmap "${args[@]}" "${words[@]}"; then
        echo "$name: FAIL setxkbmap $layout_args"
        failed=$((failed + 1))
        return
    fi
    # shellcheck disable=SC2086
    "$xkb_state" $state_args >/dev/null
    local group=0 locks=0
    [[ $state_args =~ --group\ ([0-9]+) ]] && group=${BASH_REMATCH[1]}
    [[ $state_args =~ --lock\ (0x[0-9a-f]+) ]] && locks=${BASH_REMATCH[1]}
    local wanted
    wanted=$(printf 'group=%d locked=0x%02x' "$group" "$locks")
    # An ID under way while the case was set up is not this case's: the one after it is.
    count=$(lines)
    [[ $(grep '^text: ' "$out/recorder.log" | tail -n 1) == *'\r\n' ]] || count=$((count + 1))
    if ! wait_for 50 more_lines_than "$count"; then
        echo "$name: FAIL nothing typed"
        failed=$((failed + 1))
        return
    fi
    just_typed=true
    local typed after
    typed=$(line_at $((count + 1)))
    after=$("$xkb_state")
    if [[ $typed == "$expected" && $after == "$wanted" ]]; then
        echo "$name: ok"
        passed=$((passed + 1))
    else
        echo "$name: FAIL typed '$typed', state $wanted before and $after after"
        failed=$((failed + 1))
    fi
}

echo "--- every layout of $rules"
layouts=$(awk '/^! layout/ {listed = 1; next} /^!/ {listed = 0} listed {print $1}' "$rules")
for layout in $layouts; do
    # "custom" stands for a layout the user writes; it is not installed.
    if [[ ! -e /usr/share/X11/xkb/symbols/$layout ]]; then
        echo "$layout: skipped, no symbols installed"
        continue
    fi
    check "$layout" "-layout $layout"
done

echo "--- variants, options, groups and lock states"
# Name | setxkbmap arguments | group and locks (xkb_state: 0x1 Shift, 0x2 Lock, 0x10 Num Lock).
while IFS='|' read -r name layout_args state_args; do
    [[ -z $name || $name == \#* ]] && continue
    check "$name" "$layout_args" "$state_args"
done <<'CASES'
# Letters and digits on other keys than in US, digits behind Shift.
us(dvorak)|-layout us -variant dvorak
us(dvp)|-layout us -variant dvp
us(colemak)|-layout us -variant colemak
de(dvorak)|-layout de -variant dvorak
fr(bepo)|-layout fr -variant bepo
de(neo)|-layout de -variant neo
hu(qwerty)|-layout hu -variant qwerty
cz(qwerty)|-layout cz -variant qwerty
# Native numerals.
ara(digits)|-layout ara -variant digits
th(pat)|-layout th -variant pat
th(tis)|-layout th -variant tis
in(bolnagri)|-layout in -variant bolnagri
ir(pes_keypad)|-layout ir -variant pes_keypad
# The third level on other keys, or none.
de, lv3:caps_switch|-layout de -option lv3:caps_switch
de, lv3:ralt_alt|-layout de -option lv3:ralt_alt
us(intl), lv3:ralt_switch_multikey|-layout us -variant intl -option lv3:ralt_switch_multikey
# Caps Lock on, Shift Lock on, Num Lock on.
us, Caps Lock on|-layout us|--lock 0x2
de, Caps Lock on|-layout de|--lock 0x2
fr, Caps Lock on|-layout fr|--lock 0x2
ru, Caps Lock on|-layout ru|--lock 0x2
gr, Caps Lock on|-layout gr|--lock 0x2
tr, Caps Lock on|-layout tr|--lock 0x2
th, Caps Lock on|-layout th|--lock 0x2
us(dvorak), Caps Lock on|-layout us -variant dvorak|--lock 0x2
us, caps:shiftlock, Shift Lock on|-layout us -option caps:shiftlock|--lock 0x1
de, caps:shiftlock, Shift Lock on|-layout de -option caps:shiftlock|--lock 0x1
fr, caps:shiftlock, Shift Lock on|-layout fr -option caps:shiftlock|--lock 0x1
us, Caps Lock and Num Lock on|-layout us|--lock 0x12
# Several groups, one other than the first active.
us,ru, second group|-layout us,ru|--group 1
ru,us, second group|-layout ru,us|--group 1
us,ru, second group, Caps Lock on|-layout us,ru|--group 1 --lock 0x2
us,de,gr, third group|-layout us,de,gr|--group 2
us,th, second group|-layout us,th|--group 1
CASES

echo "--- the first key after a switch"
echo none >&"$emulator_in"
count=$(lines)
sleep 1.5
((count == $(lines) || count + 1 == $(lines))) || fail "typing went on without a tag"
for layout_args in "-layout us" "-layout hu" "-layout ru" "-layout th" "-layout fr" \
    "-layout us,ru"; do
    count=$(lines)
    # shellcheck disable=SC2086
    setxkbmap -option "" -variant "" $layout_args
    "$type_into" --literal "$tag"$'\r\n' >>"$out/type_into.log" 2>&1 || true
    name="first key after setxkbmap $layout_args"
    if wait_for 30 more_lines_than "$count" && [[ $(line_at $((count + 1))) == "$expected" ]]; then
        echo "$name: ok"
        passed=$((passed + 1))
    else
        echo "$name: FAIL typed '$(line_at $((count + 1)))'"
        failed=$((failed + 1))
    fi
done

# IDs that were under way while a case was set up are not judged: a layout switched between
# finding a character's key and pressing it types what the new layout has there.
wrong=$(grep '^line: ' "$out/recorder.log" | grep -cvF "line: $expected" || true)
echo "sweep: $passed of $((passed + failed)) passed; IDs typed $(lines), $wrong of them wrong, each under way during a switch"
((failed == 0)) || fail "$failed cases failed"
