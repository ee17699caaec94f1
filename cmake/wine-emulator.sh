#!/usr/bin/env bash
# The Windows build's emulator: CTest starts every Windows test program through it. It runs the
# program under Wine only inside scripts/with-wine.sh, which sets up a Wine prefix and a display;
# anywhere else, a build step among them, starting a Windows program is a mistake, and it says so.
if [[ -z "${LARKSPUR_WINE_SESSION:-}" ]]; then
    echo "error: something tried to start the Windows program ${1:-?} outside scripts/with-wine.sh." >&2
    echo "  No build step may start a Windows program: register test programs with" >&2
    echo "  larkspur_add_gtest(), and run the tests as: bash scripts/with-wine.sh ctest --preset windows" >&2
    exit 1
fi
exec wine "$@"
