#!/usr/bin/env bash
# larkspur.exe types the exact ID into a Win32 edit window whatever keyboard layout Wine took from
# the X display when it started: Russian and Greek (no Latin letters), Thai (digits of its own),
# Arabic with Eastern Arabic numerals, and US and German with Caps Lock on. The lock is as the
# user left it afterwards. Runs in WINEPREFIX, on DISPLAY or on a virtual display of its own;
# leaves what each case received in the work folder.
# Usage: layouts_on_wine.sh <larkspur.exe> <FTD2XX.dll> <typing_target.exe> <wine_probe.exe>
#            <work folder>
set -euo pipefail

if [[ -z "${DISPLAY:-}" ]]; then
    exec bash "$(dirname "$0")/../../../platform/x11/with_xvfb.sh" bash "$0" "$@"
fi
for tool in setxkbmap xdotool xset; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

larkspur=$(realpath "$1") library=$(realpath "$2") target=$(realpath "$3") probe=$(realpath "$4")
work=$(realpath -m "$5")
tag=E08451B9D6C2A37F  # all sixteen hex digits
rm -rf "$work"
mkdir -p "$work/installed"
cp "$larkspur" "$library" "$work/installed/"

caps_on() { [[ $(xset q) =~ Caps\ Lock:\ *on ]]; }
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    caps_on && xdotool key Caps_Lock
    setxkbmap us
}
trap cleanup EXIT

source "$(dirname "$0")/wine_session.sh"

passed=0
# One case: $1 its name, $2 setxkbmap's arguments, $3 "caps" for Caps Lock on.
run_case() {
    local name=$1 layout_args=$2 caps=${3:-}
    # shellcheck disable=SC2086
    setxkbmap $layout_args
    if [[ $caps == caps ]]; then
        xdotool key Caps_Lock
        caps_on || fail "$name: Caps Lock did not go on"
    fi
    local received="$work/$name.txt" control="$work/$name-module.txt"
    wine "$target" "$received" &
    local target_pid=$!
    pids+=("$target_pid")
    sleep 1
    echo "TAG=" >"$control"
    (cd "$work" && LARKSPUR_FTD2XX_CONTROL="$control" exec wine "$work/installed/larkspur.exe") &
    local pid=$!
    pids+=("$pid")
    wait_for 30 bar || fail "$name: no bar window"
    wine "$probe" activate "Typing target" | tr -d '\r' >"$work/$name-activated.txt"
    grep -q "^foreground 1$" "$work/$name-activated.txt" || fail "$name: no foreground for the target"
    echo "TAG=$tag" >"$control"
    sleep 3
    echo "TAG=" >"$control"
    sleep 1.5
    kill "$pid" "$target_pid" 2>/dev/null || true
    wait "$pid" "$target_pid" 2>/dev/null || true
    local text once=$tag$'\r\n' expected=""
    text=$(cat "$received"; echo .)
    text=${text%.}
    local ticks=$((${#text} / ${#once}))
    for _ in $(seq "$ticks"); do expected+=$once; done
    if ((ticks >= 1)) && [[ $text == "$expected" ]]; then
        echo "$name: ok ($ticks IDs)"
    else
        fail "$name: received $(od -An -c "$received" | tr -s ' \n' ' ')"
    fi
    if [[ $caps == caps ]]; then
        caps_on || fail "$name: Caps Lock was turned off"
        xdotool key Caps_Lock
    fi
    passed=$((passed + 1))
}

run_case russian "-layout ru"
run_case greek "-layout gr"
run_case thai "-layout th"
run_case arabic-eastern-numerals "-layout ara -variant digits"
run_case us-caps-lock "-layout us" caps
run_case german-caps-lock "-layout de" caps
echo "layouts under Wine: $passed passed"
