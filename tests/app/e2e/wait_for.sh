# shellcheck shell=bash
# Sourced by the end-to-end runs.

# Waits until a command succeeds, at most $1 tenths of a second.
wait_for() {
    local tenths=$1
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    "$@"
}
