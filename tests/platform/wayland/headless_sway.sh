# shellcheck shell=bash
# shellcheck disable=SC2034  # xdisplay: read by the script that sources this one
# Sourced by the Wayland end-to-end runs and benchmarks: starts a headless sway in a fresh work
# directory (session_user.sh) and defines how to run programs in its session.
# Needs: skip() and fail() from the caller. Sets: work, run, spawn, pids (kill them at exit with
# stop_sway), xdisplay (XWayland's display).
# Usage: start_sway <program to copy where the user can reach it>...

source "$(dirname "${BASH_SOURCE[0]}")/session_user.sh"

start_sway() {
    local tool
    for tool in sway swaymsg; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    prepare_session sway "$@"
    cat >"$work/sway.conf" <<CONFIG
output HEADLESS-1 resolution 1024x768
xwayland enable
exec sh -c 'echo "\$DISPLAY" > $work/xdisplay'
for_window [app_id="larkspur"] floating enable, move position 0 0
CONFIG
    chmod 644 "$work/sway.conf"
    spawn WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        sway -c "$work/sway.conf" >"$work/sway.log" 2>&1
    pids+=($!)
    local socket
    for _ in $(seq 100); do
        socket=$(find "$runtime" -maxdepth 1 -name 'wayland-[0-9]*' ! -name '*.lock' -printf '%f\n')
        [[ -n $socket && -s $work/xdisplay ]] && break
        sleep 0.1
    done
    [[ -n $socket && -s $work/xdisplay ]] || fail "sway did not start: $(tail -n 5 "$work/sway.log")"
    xdisplay=$(cat "$work/xdisplay")
    environment+=(WAYLAND_DISPLAY="$socket"
        SWAYSOCK="$(find "$runtime" -name 'sway-ipc.*' -print -quit)")
}

stop_sway() { stop_session; }
