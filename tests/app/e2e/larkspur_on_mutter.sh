#!/usr/bin/env bash
# End to end on a headless mutter (GNOME's compositor) with no X display: the unmodified
# larkspur finds no portal on the private session bus, types the emulated module's tag IDs
# through mutter's own remote desktop interface into a native Wayland window of our own, on the
# us, de and fr layouts (fr moves letters and puts the digits on Shift), with the first key of
# the session arriving, and leaves no key held when it ends by SIGTERM; with ru in use among
# us and ru (GNOME's input sources say so), and with ru alone, it refuses each read, says so, and
# types nothing of it. Where GNOME's portal
# backend is installed, the same through the desktop portal, whose permission dialog a user
# (mutter_keys) first refuses, which ends larkspur with a message, and then allows; and the
# portal going away under a running larkspur, which says so and types nothing more. Beside a
# running larkspur, on mutter's own route and on the portal's, a second one refuses to start
# before any message of it reaches the session bus, as a bus monitor shows.
# Usage: larkspur_on_mutter.sh <larkspur> <larkspur-emulator> <wayland_recorder>
#            <locale1_stand_in> <mutter_keys> <output directory>
set -euo pipefail

out=$6
mkdir -p "$out"
rm -rf "${out:?}"/*

source "$(dirname "$0")/wayland_run.sh"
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
command -v dbus-monitor >/dev/null || skip "dbus-monitor is not installed"
prepare_mutter "$4" "$1" "$2" "$3" "$5"
larkspur=$work/bin/$(basename "$1") emulator=$work/bin/$(basename "$2")
recorder=$work/bin/$(basename "$3")

tag=E00401508A3C217F
# What a read types, with the layout's own character (set per layout) after the ID.
id_line=

start_emulator "$emulator"

# After the ID a character that only the layout has a key for (the template's text is
# Windows-1252): typed only when mutter applies that layout and larkspur finds the key in it.
declare -A own=([us]='' [de]=$'\xdf' [fr]=$'\xe9' [ru,us]='' [ru]='')
declare -A own_received=([us]='' [de]='ß' [fr]='é' [ru,us]='' [ru]='')

# mutter gives the focus to the newest window, larkspur's bar too, which comes a moment (under
# the sanitizers: seconds) after larkspur has said how it types. A window shown before larkspur
# tells when the bar has taken the focus from it; the recorder comes after that.
start_larkspur() {
    local sentinel=sentinel-$round.log
    spawn WAYLAND_DISPLAY="$wayland_display" "$recorder" "Sentinel $round" "Sentinel$round" \
        "$work/$sentinel"
    pids+=($!)
    wait_for 50 grep -qs '^ready' "$work/$sentinel" || fail "the first window did not show"
    "${launch[@]}" WAYLAND_DISPLAY="$wayland_display" "$larkspur" --sysfs "$work/module/sys" \
        --dev "$work/module/dev" --template "{id}${own[$layout]}"$'\r\n' \
        >"$work/larkspur-$round.log" 2>&1
    larkspur_pid=$!
    pids+=("$larkspur_pid")
}
started() { grep -q 'typing through' "$work/larkspur-$round.log"; }

# A second larkspur beside the running one refuses before it opens anything: it says why and
# ends with 1, and a bus monitor, watching from before it starts until after it has ended, sees
# no remote-desktop call and no connection of its own on the session bus. The only connections
# that may join meanwhile are those of the marks that bound the watch and those of the running
# larkspur, whose toolkit joins the bus a moment after it has said how it types (sooner or later
# than the watch begins, as the machine's speed has it).
second_refuses() {
    local monitor=$work/monitor-$round.out second=$work/second-$round.out
    spawn dbus-monitor --session >"$monitor" 2>&1
    local monitor_pid=$!
    pids+=("$monitor_pid")
    marked() {
        run dbus-send --session --type=signal /org/larkspur/Watch "org.larkspur.Watch.$1"
        grep -q "member=$1\$" "$monitor"
    }
    wait_for 50 marked Start || fail "the bus monitor did not start: $(cat "$monitor")"
    local status=0
    run WAYLAND_DISPLAY="$wayland_display" "$larkspur" --sysfs "$work/module/sys" \
        --dev "$work/module/dev" >"$second" 2>&1 || status=$?
    wait_for 50 marked End || fail "the bus monitor missed the end of the watch"
    kill "$monitor_pid"
    wait "$monitor_pid" 2>/dev/null || true
    [[ $status == 1 ]] || fail "the second larkspur ended with $status, not 1 ($round)"
    grep -q "^larkspur: already running on display $wayland_display (process $larkspur_pid)" \
        "$second" || fail "the second larkspur did not say why it did not start: $(cat "$second")"
    # The whole watch from its first mark on, each message's header line.
    local watched calls joined marks
    watched=$(sed -n '/member=Start$/,$p' "$monitor")
    calls=$(grep -c '^method call .*RemoteDesktop' <<<"$watched" || true)
    ((calls == 0)) || fail "$calls remote-desktop calls while the second larkspur ran ($round)"
    joined=$(sed -n 's/^method call .* sender=\([^ ]*\) .*member=Hello$/\1/p' <<<"$watched" | sort -u)
    marks=$(sed -nE 's/^signal .* sender=([^ ]*) .*member=(Start|End)$/\1/p' <<<"$watched" |
        sort -u)
    [[ -n $joined ]] || fail "the bus monitor saw not even the marks join ($round)"
    local name owner
    for name in $(comm -23 <(echo "$joined") <(echo "$marks")); do
        owner=$(run dbus-send --session --print-reply --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.GetConnectionUnixProcessID \
            "string:$name" 2>/dev/null | sed -n 's/.*uint32 //p' || true)
        [[ $owner == "$larkspur_pid" ]] ||
            fail "a connection other than the marks' and the running larkspur's joined the bus" \
                "while the second larkspur ran ($round): $name, process ${owner:-gone}"
    done
    echo "$round: a second larkspur refused, nothing of it on the session bus"
}
# The sentinel lost the focus $1 times: to the bar, and before it to the portal's dialog.
focus_taken() { (($(grep -c '^focus: out' "$work/sentinel-$round.log") >= $1)); }
ended() { ! kill -0 "$larkspur_pid" 2>/dev/null; }

# larkspur has started on $layout through the route named $1, its bar having taken the focus
# from the sentinel $2 times: the ID arrives once per tick in a native window. Unless $3 is
# "running", SIGTERM ends it then with no key held.
types_ids() {
    grep -q "$1" "$work/larkspur-$round.log" ||
        fail "larkspur chose another route: $(cat "$work/larkspur-$round.log")"
    grep -q 'targeting finds no window' "$work/larkspur-$round.log" ||
        fail "larkspur did not say that targeting cannot work"
    local log=recorder-$round.log
    id_line="$tag${own_received[$layout]}\\r\\n"
    wait_for 300 focus_taken "$2" || fail "larkspur's bar did not show ($round)"
    spawn WAYLAND_DISPLAY="$wayland_display" "$recorder" "Recorder $round" "Rec$round" \
        "$work/$log"
    pids+=($!)
    wait_for 50 grep -qs '^focus: in' "$work/$log" || fail "the recorder got no focus ($round)"

    echo "tag $tag" >&"$emulator_in"
    wait_for 60 ids_at_least "$log" 2 ||
        fail "the ID did not arrive on two ticks ($round): '$(received "$log")'"
    only_ids "$log" || fail "the recorder received '$(received "$log")' ($round)"
    echo "$round: $(received "$log")"
    [[ ${3:-} == running ]] && return

    wait_for 30 ends_with_id "$log"
    kill -TERM "$larkspur_pid"
    wait_for 50 ended || fail "SIGTERM did not end larkspur"
    local status=0
    wait "$larkspur_pid" || status=$?
    [[ $status == 143 ]] || fail "larkspur ended with status $status after SIGTERM, not 143"
    [[ $(last_held "$log") == "held: 0" ]] || fail "a key stayed held after SIGTERM ($round)"
    only_ids "$log" || fail "SIGTERM cut an ID ($round): '$(received "$log")'"
    ! grep -q 'has no key\|session ended' "$work/larkspur-$round.log" ||
        fail "larkspur complained ($round): $(cat "$work/larkspur-$round.log")"
    echo none >&"$emulator_in"
}

# larkspur has started on $layout through mutter's remote desktop: a read it cannot type exactly
# is refused on every tick, said each time, and nothing of it reaches the window with the focus.
refuses_ids() {
    local log=recorder-$round.log
    refused_twice() {
        (($(grep -c 'a text was not typed: .*"E", "A", "C", "F"' "$work/larkspur-$round.log" ||
            true) >= 2))
    }
    wait_for 300 focus_taken 1 || fail "larkspur's bar did not show ($round)"
    spawn WAYLAND_DISPLAY="$wayland_display" "$recorder" "Recorder $round" "Rec$round" \
        "$work/$log"
    pids+=($!)
    wait_for 50 grep -qs '^focus: in' "$work/$log" || fail "the recorder got no focus ($round)"
    echo "tag $tag" >&"$emulator_in"
    wait_for 60 refused_twice ||
        fail "larkspur did not refuse each read ($round): $(cat "$work/larkspur-$round.log")"
    echo none >&"$emulator_in"
    [[ -z $(received "$log") ]] || fail "the recorder received '$(received "$log")' ($round)"
    echo "$round: $(grep -m 1 'not typed' "$work/larkspur-$round.log")"
    kill -TERM "$larkspur_pid"
    wait_for 50 ended || fail "SIGTERM did not end larkspur"
    wait "$larkspur_pid" || true
}

launch=(spawn)
# As spawn, with the machine's keyboard lights as the kernel shows them on a keyboard with Caps
# Lock lit (a sysfs class tree of its own): mutter lights the lock on every keyboard, and
# headless it has none.
spawn_with_caps_light() {
    unshare -m bash -c 'mount -t tmpfs lights /sys/class &&
        mkdir -p /sys/class/leds/input9::capslock &&
        echo 1 >/sys/class/leds/input9::capslock/brightness && exec "$@"' \
        _ "${as_user[@]}" "${environment[@]}" "$@" &
}

echo "--- no portal on the bus: mutter's own remote desktop"
start_bus
for layout in us de fr; do
    echo "--- $layout layout"
    round=$layout
    start_mutter "$layout"
    start_larkspur
    wait_for 100 started || fail "larkspur did not start ($round): $(cat "$work/larkspur-$round.log")"
    if [[ $layout == us ]]; then
        second_refuses
    fi
    types_ids "mutter's remote desktop" 1
    stop_mutter
done
# GNOME's shell keeps the input sources the user has, the one in use first in mru-sources, and
# gives mutter a keymap of them; here mutter takes ru,us from the layout service, and the
# settings (a keyfile of the session's own) say that ru is in use.
echo "--- us and ru with ru in use, then ru alone: nothing typed, the refusal said each time"
"${as_user[@]}" mkdir -p "$work/.config/glib-2.0/settings"
"${as_user[@]}" tee "$work/.config/glib-2.0/settings/keyfile" >/dev/null <<'SETTINGS'
[org/gnome/desktop/input-sources]
sources=[('xkb', 'us'), ('xkb', 'ru')]
mru-sources=[('xkb', 'ru'), ('xkb', 'us')]
SETTINGS
for layout in ru,us ru; do
    round=$layout
    start_mutter "$layout"
    launch=(spawn GSETTINGS_BACKEND=keyfile)
    start_larkspur
    launch=(spawn)
    wait_for 100 started || fail "larkspur did not start ($round): $(cat "$work/larkspur-$round.log")"
    refuses_ids
    stop_mutter
done
if unshare -m true 2>/dev/null; then
    echo "--- Caps Lock on, as the keyboard's light shows it"
    layout=us round=caps-lock
    start_mutter "$layout"
    run "$work/bin/mutter_keys" 58
    launch=(spawn_with_caps_light)
    start_larkspur
    launch=(spawn)
    wait_for 100 started || fail "larkspur did not start ($round): $(cat "$work/larkspur-$round.log")"
    types_ids "mutter's remote desktop" 1
    stop_mutter
    caps_note="exact with Caps Lock on"
else
    caps_note="Caps Lock not tried: no private mount namespace (unshare -m)"
fi
stop_bus

portal_note="the portal was not tried: xdg-desktop-portal-gnome is not installed"
if [[ -x /usr/libexec/xdg-desktop-portal && -x /usr/libexec/xdg-desktop-portal-gnome ]]; then
    echo "--- the desktop portal, GNOME's backend: refused, then allowed in its dialog"
    start_bus portal
    layout=us
    start_mutter "$layout"
    # The dialog opens with the focus before its device list; Tab Tab reaches Cancel.
    round="portal-refused"
    start_larkspur
    wait_for 150 grep -q 'allow it' "$work/larkspur-$round.log" || fail "no permission asked"
    run "$work/bin/mutter_keys" 15 15 28
    wait_for 50 ended || fail "larkspur went on after the refusal"
    status=0
    wait "$larkspur_pid" || status=$?
    [[ $status == 1 ]] || fail "larkspur ended with status $status after the refusal, not 1"
    grep -q 'permission to control the keyboard was refused' "$work/larkspur-$round.log" ||
        fail "the refusal was not said: $(cat "$work/larkspur-$round.log")"
    # Tab to the keyboard's box, Space ticks it, Tab Tab reach Share, Return.
    round="portal-allowed"
    start_larkspur
    wait_for 150 grep -q 'allow it' "$work/larkspur-$round.log" || fail "no permission asked"
    run "$work/bin/mutter_keys" 15 57 15 15 28
    wait_for 100 started || fail "larkspur did not start when allowed: $(cat "$work/larkspur-$round.log")"
    second_refuses
    types_ids "remote desktop portal" 1
    portal_note="through the portal when allowed, a clear message when refused"

    # The portal goes away under a running larkspur (its service restarts on the next call and
    # knows the session no more): larkspur says that its session ended, types nothing more, and
    # runs on until it is ended.
    round="portal-lost"
    start_larkspur
    wait_for 150 grep -q 'allow it' "$work/larkspur-$round.log" || fail "no permission asked"
    run "$work/bin/mutter_keys" 15 57 15 15 28
    wait_for 100 started || fail "larkspur did not start when allowed: $(cat "$work/larkspur-$round.log")"
    types_ids "remote desktop portal" 1 running
    wait_for 30 ends_with_id "recorder-$round.log"
    portal=$(run dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.portal.Desktop |
        sed -n 's/.*uint32 //p')
    [[ -n $portal ]] || fail "the portal's process was not found"
    kill "$portal"
    wait_for 50 grep -q 'remote desktop session ended' "$work/larkspur-$round.log" ||
        fail "larkspur did not say that its session ended: $(cat "$work/larkspur-$round.log")"
    count=$(ids_in "recorder-$round.log")
    sleep 2.5
    kill -0 "$larkspur_pid" 2>/dev/null || fail "larkspur ended with its session"
    [[ $(ids_in "recorder-$round.log") == "$count" ]] || fail "typing went on after the session ended"
    kill -TERM "$larkspur_pid"
    wait_for 50 ended || fail "SIGTERM did not end larkspur after its session ended"
    echo none >&"$emulator_in"
    echo "$round: $(grep 'session ended' "$work/larkspur-$round.log")"
    portal_note+=", the portal's loss told"
    # The token the portal gave for the next start, where the user is not asked again.
    if [[ -s $work/.local/state/larkspur/remote-desktop-token ]]; then
        round="portal-restored"
        start_larkspur
        wait_for 150 started || fail "larkspur did not start with the kept permission"
        ! grep -q 'allow it' "$work/larkspur-$round.log" || fail "asked again despite the token"
        types_ids "remote desktop portal" 1
        portal_note+=", and not asked again with the kept token"
    else
        portal_note+=" (this backend gives no restore token: it asks at every start)"
    fi
    stop_mutter
    stop_bus
fi
echo "PASS: IDs typed whole, first key included, through mutter's remote desktop on us, de and" \
    "fr into a native window, refused with nothing typed on ru in use and on ru alone, $caps_note; $portal_note; targeting reported unsupported; no key" \
    "held after SIGTERM; a second larkspur refused with nothing of it on the session bus"
