#!/usr/bin/env bash
# Latency of the PC/SC source: from a card's arrival at the reader driver (vpcd powering the
# emulator's card, as pcscd does when it sees a card come) to the first character at a recording
# X window, typed by the real larkspur, over 20 presentations. Prints the minimum, median and
# maximum in milliseconds, and the same for its two parts: arrival to the reader's Get Data
# command at the card (pcscd and larkspur's watch), and Get Data to the first character (the
# read handed to the window and typed). Runs pcscd in a mount namespace of its own, as the
# end-to-end run does.
# Usage: pcsc_arrival_to_keystroke.sh <larkspur> <larkspur-emulator> <recording_client> [presentations]
# shellcheck source-path=SCRIPTDIR/../tests/app/e2e
set -euo pipefail

larkspur=$1 emulator=$2 recorder=$3 presentations=${4:-20}
e2e=$(dirname "$0")/../tests/app/e2e

fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }
source "$e2e/xvfb_desktop.sh"
source "$e2e/pcscd_run.sh"

if [[ -z ${LARKSPUR_PCSC_NAMESPACE:-} ]]; then
    reason=$(pcsc_skip_reason)
    [[ -z $reason ]] || skip "$reason"
    for tool in Xvfb openbox xdotool xprop; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    LARKSPUR_PCSC_NAMESPACE=1 exec unshare -m bash "$0" "$@"
fi
isolate_pcscd

out=$(mktemp -d)
export XDG_RUNTIME_DIR=$out/runtime XDG_CONFIG_HOME=$out/config
mkdir -m 700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$out"
}
trap cleanup EXIT

start_xvfb_desktop
pick_vpcd_ports
start_pcscd
start_card desk "$vpcd_base"
"$recorder" "PCSC Latency" PcscLatency "$out/recorder.log" >/dev/null &
pids+=($!)
wait_for 50 grep -qs '^ready' "$out/recorder.log" || fail "the recording window did not start"
"$larkspur" --reader pcsc >"$out/larkspur.log" 2>&1 &
pids+=($!)
sleep 2
xdotool windowactivate --sync "$(($(awk '/^ready/ {print $2}' "$out/recorder.log")))"

uid=04A2245A3C5D80
lines() { grep -c '^line: ' "$out/recorder.log" || true; }
latencies=() to_command=() to_key=()
for presentation in $(seq "$presentations"); do
    powered=$(grep -c '^powered on: ' "$out/card-desk.log" || true)
    commands=$(grep -c '^command: ' "$out/card-desk.log" || true)
    card_command desk tag "$uid"
    # shellcheck disable=SC2016  # expanded by eval, at each try
    wait_for 30 eval '(($(lines) >= presentation))' ||
        fail "presentation $presentation was not typed: $(tail -n 3 "$out/larkspur.log")"
    arrival=$(awk -v skip="$powered" '/^powered on: / && ++n > skip {print $3; exit}' \
        "$out/card-desk.log")
    first=$(awk -v after="$arrival" '/^press / {at = $NF; sub(/^at=/, "", at); if (at > after) {print at; exit}}' \
        "$out/recorder.log")
    command=$(awk -v skip="$commands" '/^command: / && ++n > skip {print $2; exit}' \
        "$out/card-desk.log")
    latencies+=($(((first - arrival) / 1000)))
    to_command+=($(((command - arrival) / 1000)))
    to_key+=($(((first - command) / 1000)))
    card_command desk none
    sleep 1
done

ms() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }
# Prints "min … median … max …" of the microsecond figures given.
spread() {
    local sorted
    mapfile -t sorted < <(printf '%s\n' "$@" | sort -n)
    local count=${#sorted[@]}
    echo "min $(ms "${sorted[0]}")  median $(ms "${sorted[count / 2]}")  max $(ms "${sorted[count - 1]}")"
}
echo "PC/SC card arrival to first character, ${#latencies[@]} presentations (ms):"
echo "  $(spread "${latencies[@]}")"
echo "  of which arrival to Get Data at the card: $(spread "${to_command[@]}")"
echo "  and Get Data to the first character:      $(spread "${to_key[@]}")"
