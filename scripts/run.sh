#!/usr/bin/env bash
# Installs what is missing, builds the optimised preset and starts the demonstration. Without a
# display ($DISPLAY unset) it starts a virtual one (Xvfb) for the window and stops it afterwards.
# The program runs until its window is closed ("X" or Escape) or Ctrl-C.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target larkspur-demo
demo=build/release/app/larkspur-demo

xvfb_pid=
demo_pid=
cleanup() {
    if [[ -n $demo_pid ]]; then
        kill "$demo_pid" 2>/dev/null || true
        wait "$demo_pid" 2>/dev/null || true
    fi
    if [[ -n $xvfb_pid ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [[ -z ${DISPLAY:-} ]]; then
    for n in $(seq 90 190); do
        if [[ ! -e /tmp/.X$n-lock && ! -e /tmp/.X11-unix/X$n ]]; then
            export DISPLAY=:$n
            break
        fi
    done
    [[ -n ${DISPLAY:-} ]] || { echo "error: no free X display number for Xvfb" >&2; exit 1; }
    echo "No display found: starting a virtual one (Xvfb) on $DISPLAY. The bar window is drawn" \
        "there, unseen; what it shows and what is typed is printed below. Stop with Ctrl-C."
    Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && break
        kill -0 "$xvfb_pid" 2>/dev/null || { echo "error: Xvfb did not start" >&2; exit 1; }
        sleep 0.1
    done
fi

"$demo" &
demo_pid=$!
status=0
wait "$demo_pid" || status=$?
demo_pid=
exit "$status"
