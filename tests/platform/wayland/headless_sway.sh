# Sourced by the Wayland end-to-end runs and benchmarks: starts a headless sway in a fresh work
# directory and defines how to run programs in its session. sway refuses to run as root, so as
# root the session belongs to a dedicated unprivileged user, made when missing.
# Needs: skip() and fail() from the caller. Sets: work, run, spawn, pids (kill them at exit with
# stop_sway), xdisplay (XWayland's display).
# Usage: start_sway <program to copy where the user can reach it>...

start_sway() {
    local tool
    for tool in sway swaymsg setpriv; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
    work=$(mktemp -d /tmp/larkspur-sway-XXXXXX)
    chmod 755 "$work"
    as_user=()
    if [[ $(id -u) == 0 ]]; then
        local user=larkspur-e2e
        id -u "$user" >/dev/null 2>&1 ||
            useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
                "$user" || skip "cannot add the user $user that sway runs as"
        chown "$user:" "$work"
        as_user=(setpriv --reuid="$user" --regid="$user" --init-groups)
    fi
    # The programs are copied where the user can reach them, whatever the build tree's
    # permissions.
    mkdir "$work/bin"
    cp "$@" "$work/bin/"
    chmod -R a+rX "$work/bin"

    local runtime=$work/runtime
    "${as_user[@]}" mkdir -m 700 "$runtime"
    environment=(env -i HOME="$work" XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin LANG=C.UTF-8)
    # The sanitizer build's settings reach the programs in the session.
    local variable
    for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        [[ -z ${!variable:-} ]] || environment+=("$variable=${!variable}")
    done
    pids=()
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
        SWAYSOCK="$(find "$runtime" -name 'sway-ipc.*' | head -n 1)")
}

# Runs a program in the session, as its user.
run() { "${as_user[@]}" "${environment[@]}" "$@"; }
# The same in the background, with the program's own process id in $! (a function run with &
# would put a subshell there, and signals would miss the program).
spawn() { "${as_user[@]}" "${environment[@]}" "$@" & }

stop_sway() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
