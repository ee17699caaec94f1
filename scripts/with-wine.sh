#!/usr/bin/env bash
# Runs a command with the Windows build's Wine prefix (kept under build/, made on first use), a
# Wine server that stays up until the command ends, so that each program under test does not pay
# for starting Wine afresh, and an X display (a virtual one when there is none).
set -euo pipefail
cd "$(dirname "$0")/.."

# Windows programs need a display for their windows; a virtual one when there is none.
if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash scripts/with-wine.sh "$@"
fi

export WINEPREFIX="$PWD/build/windows/wineprefix"
export WINEDEBUG=-all
# No .NET or HTML engine: nothing here needs them, and their installers would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="

mkdir -p "$WINEPREFIX"
# The server daemonises; it refuses to start when one already serves this prefix, which is as good.
wineserver --persistent || true
trap 'wineserver --kill' EXIT
wineboot --init >/dev/null 2>&1
"$@"
