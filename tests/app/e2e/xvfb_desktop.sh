# shellcheck shell=bash
# shellcheck disable=SC2154  # out: set by the script that sources this one
# Sourced by the end-to-end runs on X11: a virtual display with a window manager, as a desktop
# user has one.
# Needs: fail() and $out from the caller, and a pids array its cleanup kills.
# Defines: wait_for, start_xvfb_desktop (exports DISPLAY), bar_window and bar_present.

source "$(dirname "${BASH_SOURCE[0]}")/wait_for.sh"

# Xvfb on a free display, with -noreset: Xvfb reloads the US map whenever its last client leaves.
# Then openbox, ready once it announces itself on the root window.
start_xvfb_desktop() {
    local display_pipe number
    mkfifo "$out/displayfd"
    exec {display_pipe}<>"$out/displayfd"
    Xvfb -displayfd "$display_pipe" -screen 0 1024x768x24 -nolisten tcp -noreset \
        >"$out/xvfb.log" 2>&1 &
    pids+=($!)
    read -r -t 20 -u "$display_pipe" number || fail "Xvfb did not start"
    exec {display_pipe}<&-
    export DISPLAY=:$number
    openbox >"$out/openbox.log" 2>&1 &
    pids+=($!)
    wait_for 100 eval "[[ \$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) == *'window id'* ]]" ||
        fail "openbox did not start"
}

# The bar window: larkspur's top-level window of class larkspur that is more than Qt's 1x1 helper.
bar_window() {
    xwininfo -root -tree | awk '/\("larkspur" "larkspur"\)/ && $3 !~ /^1x1/ && !found {print $1; found = 1}'
}
bar_present() { [[ -n $(bar_window) ]]; }
