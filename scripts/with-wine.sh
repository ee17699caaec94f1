#!/usr/bin/env bash
# Runs a command with a Wine prefix of its own, a Wine server that stays up until the command ends
# (so that each program under test does not pay for starting Wine afresh), and an X display (a
# virtual one when there is none). The prefix is made fresh and thrown away afterwards, so nothing
# depends on the user's ~/.wine or on an earlier run; set WINEPREFIX to keep one of your own.
set -euo pipefail
cd "$(dirname "$0")/.."

# Windows programs need a display for their windows; a virtual one when there is none, on a
# number the X server picks itself, so that runs beside this one never race for the same.
if [[ -z "${DISPLAY:-}" ]]; then
    exec bash tests/platform/x11/with_xvfb.sh bash scripts/with-wine.sh "$@"
fi

if [[ -z "${WINEPREFIX:-}" ]]; then
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/larkspur-wine.XXXXXX")
    throwaway_prefix=$WINEPREFIX
fi
export WINEPREFIX
# Wine's own errors stay on: a program that Wine cannot start fails with nothing else to say.
# The fixmes (unimplemented corners nothing here relies on) would bury them.
export WINEDEBUG=fixme-all
# No .NET or HTML engine: nothing here needs them, and their installers would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
export LARKSPUR_WINE_SESSION=1

cleanup() {
    wineserver --kill 2>/dev/null || true
    wineserver --wait 2>/dev/null || true
    if [[ -n "${throwaway_prefix:-}" ]]; then
        rm -rf "$throwaway_prefix"
    fi
}
trap cleanup EXIT

echo "Wine prefix: $WINEPREFIX"
# The server daemonises; it refuses to start when one already serves this prefix, which is as good.
wineserver --persistent || true
wineboot --init >/dev/null 2>&1
"$@"
