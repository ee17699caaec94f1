#!/usr/bin/env bash
# Runs a command against a private virtual X display (Xvfb -displayfd picks a free number);
# exits 77, which CTest reports as skipped, where Xvfb is not installed.
# Usage: with_xvfb.sh <command> [arguments...]
set -euo pipefail

command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }

# Only matters to sanitizer builds: the X keyboard library's known string read.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}suppressions=$(cd "$(dirname "$0")" && pwd)/../../app/asan.supp"
export ASAN_OPTIONS

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r -t 20 number <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number
"$@"
