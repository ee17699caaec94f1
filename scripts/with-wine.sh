#!/usr/bin/env bash
# Runs a command with the Windows build's Wine prefix (kept under build/, made on first use) and a
# Wine server that stays up until the command ends, so that each program under test does not pay
# for starting Wine afresh.
set -euo pipefail
cd "$(dirname "$0")/.."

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
