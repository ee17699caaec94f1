# shellcheck shell=bash
# shellcheck disable=SC2154  # work, as_user, environment, recorder, id_line: set by the script that sources this one
# shellcheck disable=SC2034  # emulator_in: written to by the script that sources this one
# Sourced by the end-to-end runs on a Wayland compositor (headless sway, KWin, mutter), after the
# compositor's own script: how they skip and fail, wait, start the emulated module and a
# recorder, and read what a recorder received.
# Needs: $work and the session's run, spawn and pids (session_user.sh); $recorder, the copied
# wayland_recorder; $id_line, what one read types.
# Defines: skip, fail, wait_for, start_emulator (sets emulator_in), start_recorder, received,
# ids_in, only_ids, ids_at_least, ends_with_id, last_held.

source "$(dirname "${BASH_SOURCE[0]}")/wait_for.sh"

skip() { echo "SKIP: $*"; exit 77; }
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log "$work"/*.out; do
        [[ -s $log ]] && { echo "--- $log"; tail -n 20 "$log"; } >&2
    done
    exit 1
}

# The emulated module under $work/module, told what to do through the descriptor $emulator_in.
start_emulator() {
    mkfifo "$work/emulator.in"
    chmod 666 "$work/emulator.in"
    # Read and write, so that opening the pipe does not wait for a writer; not through spawn,
    # whose background command would read /dev/null.
    "${as_user[@]}" "${environment[@]}" "$1" --root "$work/module" <>"$work/emulator.in" \
        >"$work/emulator.out" 2>&1 &
    pids+=($!)
    exec {emulator_in}>"$work/emulator.in"
    wait_for 100 grep -q '^dev: ' "$work/emulator.out" || fail "the emulator did not start"
}

# Starts a recorder titled $1 with app_id $2; its texts arrive in $work/$3.text.
start_recorder() {
    spawn "$recorder" "$1" "$2" "$work/$3"
    pids+=($!)
    wait_for 50 grep -q '^ready' "$work/$3" || fail "the recorder $1 did not start"
}

received() { cat "$work/$1.text" 2>/dev/null || true; }
ids_in() { { grep -oF "$id_line" <<<"$(received "$1")" || true; } | wc -l; }
# The recorder received nothing but whole reads.
only_ids() {
    local text
    text=$(received "$1")
    [[ -z ${text//"$id_line"/} ]]
}
ids_at_least() { (($(ids_in "$1") >= $2)); }
ends_with_id() { [[ $(received "$1") == *"$id_line" ]]; }
last_held() { { grep '^held: ' "$work/$1" || true; } | tail -n 1; }
