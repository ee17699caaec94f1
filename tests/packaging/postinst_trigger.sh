#!/usr/bin/env bash
# The package's postinst applies the udev rule to a module that is already plugged in. udevadm
# refuses any tree that is not a mounted sysfs, so the check runs the real postinst against a
# fake sysfs tree with a recording udevadm first on PATH: the postinst must ask udev to trigger
# the module's USB device and its children (--parent-match), which reaches the module's tty, and
# nothing of the other FTDI adapter or of other devices; and the uinput device, by its name.
# Usage: postinst_trigger.sh <postinst> <work directory>
set -euo pipefail

postinst=$(realpath "$1") work=$2
rm -rf "$work"
mkdir -p "$work/bin"
source "$(dirname "$0")/fake_usb_sysfs.sh"
fake_usb_sysfs "$work/sys"
fail() { echo "FAIL: $*" >&2; exit 1; }

cat >"$work/bin/udevadm" <<STUB
#!/bin/sh
echo "\$*" >>"$work/udevadm.log"
STUB
chmod +x "$work/bin/udevadm"

PATH="$work/bin:$PATH" LARKSPUR_SYSFS="$work/sys" sh "$postinst" configure >"$work/postinst.out"
cat "$work/udevadm.log"
module=/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1
grep -qx "control --reload-rules" "$work/udevadm.log" || fail "the rules were not reloaded"
triggers=$(grep '^trigger' "$work/udevadm.log" || true)
expected="trigger --action=change --parent-match=$module
trigger --action=change --subsystem-match=misc --sysname-match=uinput"
[[ $triggers == "$expected" ]] ||
    fail "the postinst triggered '$triggers', not the module's USB device and uinput alone"

# --parent-match takes the device and everything below it: the module's tty is there, and the
# tty carries neither attribute itself, which is why a match on the tty's own idVendor found nothing.
tty=$(cd "$work/sys/class/tty/ttyUSB0" && pwd -P)
[[ $tty == "$work$module"/* ]] || fail "the module's tty $tty is not below $module"
[[ ! -e $tty/idVendor && ! -e $tty/product ]] || fail "the fake tty has the USB attributes"
other=$(cd "$work/sys/class/tty/ttyUSB1" && pwd -P)
[[ $other != "$work$module"/* ]] || fail "the other adapter's tty is below the module"

grep -q "sudo usermod -aG dialout" "$work/postinst.out" || fail "no note about port access"
echo "PASS: the postinst triggers $module, above the module's tty, and uinput, and says how to reach the port"
