# shellcheck shell=bash
# Sourced by the scripts that start a headless compositor: a fresh work directory and the user
# the session runs as. Compositors refuse to run as root or should not, so as root the session
# belongs to a dedicated unprivileged user, made when missing.
# Needs: skip() from the caller. Sets: work, runtime (its XDG_RUNTIME_DIR), as_user, environment
# (the session's variables; add to it), pids (kill them at exit with stop_session).
# Usage: prepare_session <name> <program to copy where the user can reach it>...

prepare_session() {
    local name=$1
    shift
    command -v setpriv >/dev/null || skip "setpriv is not installed"
    work=$(mktemp -d "/tmp/larkspur-$name-XXXXXX")
    chmod 755 "$work"
    as_user=()
    if [[ $(id -u) == 0 ]]; then
        local user=larkspur-e2e
        # A run beside this one may add it at the same moment.
        id -u "$user" >/dev/null 2>&1 ||
            useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
                "$user" || id -u "$user" >/dev/null 2>&1 ||
            skip "cannot add the user $user that the session runs as"
        chown "$user:" "$work"
        as_user=(setpriv --reuid="$user" --regid="$user" --init-groups)
    fi
    # The programs are copied where the user can reach them, whatever the build tree's
    # permissions.
    mkdir "$work/bin"
    cp "$@" "$work/bin/"
    chmod -R a+rX "$work/bin"

    runtime=$work/runtime
    "${as_user[@]}" mkdir -m 700 "$runtime"
    environment=(env -i HOME="$work" XDG_RUNTIME_DIR="$runtime" PATH=/usr/bin:/bin LANG=C.UTF-8)
    # The sanitizer build's settings reach the programs in the session.
    local variable
    for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
        [[ -z ${!variable:-} ]] ||
            environment+=("$variable=$(options_within_reach "$variable" "${!variable}")")
    done
    pids=()
}

# A sanitizer's options ($1, holding $2) with its suppressions file copied where the session's
# user can read it: the build tree may sit below a folder only its owner may enter, as a fresh
# clone under mktemp -d does.
options_within_reach() {
    local options=$2 file copy
    file=$(sed -nE 's/^(.*:)?suppressions=([^:]*).*/\2/p' <<<"$options")
    if [[ -n $file ]]; then
        copy=$work/bin/$1-$(basename "$file")
        cp "$file" "$copy"
        chmod a+r "$copy"
        options=${options//"suppressions=$file"/"suppressions=$copy"}
    fi
    echo "$options"
}

# Runs a program in the session, as its user.
run() { "${as_user[@]}" "${environment[@]}" "$@"; }
# The same in the background, with the program's own process id in $! (a function run with &
# would put a subshell there, and signals would miss the program).
spawn() { "${as_user[@]}" "${environment[@]}" "$@" & }

stop_session() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
