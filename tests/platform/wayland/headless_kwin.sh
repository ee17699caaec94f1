# shellcheck shell=bash
# shellcheck disable=SC2034  # xdisplay: read by the script that sources this one
# Sourced by the KWin end-to-end runs: starts KDE's compositor on a virtual screen with a private
# D-Bus session in a fresh work directory, as an unprivileged user when run as root, and defines
# how to run programs in its session (run, spawn: see session_user.sh).
#
# The installed kwin_wayland carries a file capability (it raises its own resource limits) that a
# container cannot grant, so the kernel refuses to start it there: a plain copy, which carries
# none, runs instead. KWin offers fake input, its key state and Plasma's window list only to
# programs that a desktop entry in the applications folders of $XDG_DATA_DIRS names in its Exec=
# line, as KWin resolves /proc/<pid>/exe of the client; grant_kwin_interfaces writes such entries
# for the session's copies of the programs.
# Needs: skip() and fail() from the caller. Sets: work, pids (kill them at exit with stop_kwin),
# xdisplay (XWayland's display, which KWin gives the programs it starts).
# Usage: start_kwin <program to copy where the user can reach it>...
#        grant_kwin_interfaces <copied program>...   (before start_kwin's programs connect)
#        kwin_layout <xkb layouts>                    (the seat's layouts, e.g. us or us,fr)
#        kwin_active_layout <index>                   (switch to one of them, as its user would)

source "$(dirname "${BASH_SOURCE[0]}")/session_user.sh"

kwin_interfaces=org_kde_kwin_fake_input,org_kde_plasma_window_management,org_kde_kwin_keystate

start_kwin() {
    local tool
    for tool in kwin_wayland dbus-daemon dbus-send; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    prepare_session kwin "$@"
    cp "$(command -v kwin_wayland)" "$work/bin/kwin_wayland"
    chmod a+rx "$work/bin/kwin_wayland"
    "${as_user[@]}" mkdir -p "$work/share/applications" "$work/config"
    environment+=(XDG_DATA_DIRS="$work/share:/usr/local/share:/usr/share"
        XDG_CONFIG_HOME="$work/config" DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus")
    kwin_layout us

    # KWin takes the programs it starts as single words.
    # shellcheck disable=SC2016  # $DISPLAY is the started program's, not ours
    printf '#!/bin/sh\necho "$DISPLAY" > %s/xdisplay\n' "$work" >"$work/bin/tell-display"
    chmod a+rx "$work/bin/tell-display"

    spawn dbus-daemon --config-file=/usr/share/dbus-1/session.conf --nofork \
        --address="unix:path=$runtime/bus" >"$work/dbus.log" 2>&1
    pids+=($!)
    for _ in $(seq 50); do
        [[ -S $runtime/bus ]] && break
        sleep 0.1
    done
    [[ -S $runtime/bus ]] || skip "no private D-Bus session: $(cat "$work/dbus.log")"

    spawn QT_LOGGING_RULES="kwin_core.debug=true;KWIN_UTILS.debug=true" \
        "$work/bin/kwin_wayland" --virtual --width 1024 --height 768 --socket larkspur-kwin \
        --no-lockscreen --no-global-shortcuts --no-kactivities --xwayland \
        "$work/bin/tell-display" >"$work/kwin.log" 2>&1
    pids+=($!)
    for _ in $(seq 150); do
        [[ -n $(wayland_socket larkspur-kwin) ]] && break
        kill -0 "${pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    [[ -n $(wayland_socket larkspur-kwin) ]] ||
        skip "kwin_wayland cannot run here: $(grep -v '^$' "$work/kwin.log" | tail -n 3)"
    for _ in $(seq 100); do
        [[ -s $work/xdisplay ]] && break
        sleep 0.1
    done
    [[ -s $work/xdisplay ]] || fail "KWin started no XWayland: $(tail -n 3 "$work/kwin.log")"
    xdisplay=$(cat "$work/xdisplay")
    environment+=(WAYLAND_DISPLAY=larkspur-kwin)
}

grant_kwin_interfaces() {
    local program
    for program in "$@"; do
        "${as_user[@]}" tee "$work/share/applications/larkspur-e2e-$(basename "$program").desktop" \
            >/dev/null <<ENTRY
[Desktop Entry]
Type=Application
Name=$(basename "$program")
Exec=$program
NoDisplay=true
X-KDE-Wayland-Interfaces=$kwin_interfaces
ENTRY
    done
}

# KWin reads the layouts from kxkbrc and reads them again when told so on D-Bus, as Plasma's
# keyboard settings do; every keyboard client then receives the new keymap, whose groups are the
# layouts. The active one changes through the layouts' D-Bus interface, as Plasma's switcher
# changes it; only the focused client hears of that.
kwin_layout() {
    "${as_user[@]}" tee "$work/config/kxkbrc" >/dev/null <<CONFIG
[Layout]
LayoutList=$1
Use=true
CONFIG
    [[ -S $runtime/bus ]] || return 0
    run dbus-send --session --type=signal /Layouts org.kde.keyboard.reloadConfig
}

kwin_active_layout() {
    run dbus-send --session --print-reply --dest=org.kde.keyboard /Layouts \
        org.kde.KeyboardLayouts.setLayout "uint32:$1" >/dev/null
}

# The Wayland socket called $1 in the session's runtime directory, once KWin has made it.
wayland_socket() { find "$runtime" -maxdepth 1 -name "$1" ! -name '*.lock' -printf '%f\n'; }

stop_kwin() { stop_session; }
