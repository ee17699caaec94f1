# shellcheck shell=bash
# shellcheck disable=SC2034  # wayland_display: read by the script that sources this one
# Sourced by the mutter end-to-end run: a private D-Bus session bus and a headless mutter on it,
# as GNOME runs mutter, in a fresh work directory (session_user.sh). The bus stands in for the
# system bus as well, where a standalone mutter reads its keyboard layout from
# org.freedesktop.locale1 once at its start (locale1_stand_in serves it), so each layout gets a
# mutter of its own.
# Needs: skip() and fail() from the caller.
# Sets: work, run, spawn, pids (kill them at exit with stop_session), mutter_pid.
# Usage: prepare_mutter <locale1_stand_in> <program to copy where the user can reach it>...
#        start_bus [portal], start_mutter <layout>, ..., stop_mutter, stop_bus

source "$(dirname "${BASH_SOURCE[0]}")/session_user.sh"

prepare_mutter() {
    local tool
    for tool in mutter dbus-daemon; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    prepare_session mutter "$@"
    locale1=$work/bin/$(basename "$1")
    bus_address=unix:path=$runtime/bus
    environment+=(DBUS_SESSION_BUS_ADDRESS="$bus_address" DBUS_SYSTEM_BUS_ADDRESS="$bus_address")
}

# A session bus of our own for everything in the session (dbus-run-session would give one to a
# single command, and the run starts its programs one after another). With "portal" it starts
# the desktop portal and GNOME's backend for it on demand, as a GNOME session's bus does;
# without, nothing is started on demand, so no portal is there.
start_bus() {
    local services=
    [[ ${1:-} == portal ]] && services='<standard_session_servicedirs/>'
    cat >"$work/bus.conf" <<CONFIG
<busconfig>
  <type>session</type>
  <listen>$bus_address</listen>
  <auth>EXTERNAL</auth>
  $services
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONFIG
    chmod 644 "$work/bus.conf"
    # The portal picks the backend of the desktop its bus says it serves.
    spawn XDG_CURRENT_DESKTOP=GNOME dbus-daemon --config-file="$work/bus.conf" --nofork \
        >>"$work/dbus.log" 2>&1
    bus_pid=$!
    pids+=("$bus_pid")
    for _ in $(seq 50); do
        [[ -S $runtime/bus ]] && break
        sleep 0.1
    done
    [[ -S $runtime/bus ]] || fail "the D-Bus session bus did not start: $(cat "$work/dbus.log")"
}

# Ends the bus and whatever it started.
stop_bus() {
    kill "$bus_pid" 2>/dev/null || true
    wait "$bus_pid" 2>/dev/null || true
    rm -f "$runtime/bus"
}

start_mutter() {
    local layout=$1
    spawn "$locale1" "$layout" >"$work/locale1-$layout.log" 2>&1
    locale1_pid=$!
    pids+=("$locale1_pid")
    for _ in $(seq 50); do
        grep -q '^ready' "$work/locale1-$layout.log" && break
        sleep 0.1
    done
    grep -q '^ready' "$work/locale1-$layout.log" ||
        fail "the layout service did not start: $(cat "$work/locale1-$layout.log")"
    spawn mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 \
        >"$work/mutter-$layout.log" 2>&1
    mutter_pid=$!
    pids+=("$mutter_pid")
    local socket=
    for _ in $(seq 100); do
        socket=$(sed -n "s/.*Using Wayland display name '\\(.*\\)'.*/\\1/p" \
            "$work/mutter-$layout.log")
        [[ -n $socket && -S $runtime/$socket ]] && break
        kill -0 "$mutter_pid" 2>/dev/null || break
        sleep 0.1
    done
    # What mutter needs (EGL without a GPU, a headless backend) may be missing where tests run.
    [[ -n $socket && -S $runtime/$socket ]] ||
        skip "mutter --headless did not start here: $(tail -n 5 "$work/mutter-$layout.log")"
    wayland_display=$socket
}

# Ends mutter and the layout service, and waits for them.
stop_mutter() {
    kill "$mutter_pid" "$locale1_pid" 2>/dev/null || true
    wait "$mutter_pid" "$locale1_pid" 2>/dev/null || true
}
