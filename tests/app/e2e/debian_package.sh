#!/usr/bin/env bash
# Checks the Debian package built by the test command with lintian (each finding either fixed or
# overridden with its reason in packaging/linux/lintian-overrides), installs it, checks what it
# installs (programs, manual pages, icon, copyright, the autostart entry as a conffile, the udev
# rules, uinput's given to the seat's user alone, the entry that grants KWin's interfaces) and the
# note its postinst prints, runs the installed larkspur --version and removes the package again.
# Skips where dpkg is missing, where it needs root we lack, or where a larkspur package is
# installed already (it is the user's, not ours to replace).
# Usage: debian_package.sh <build directory> <expected version>
set -euo pipefail

build=$1 version=$2
command -v dpkg >/dev/null || { echo "SKIP: no dpkg"; exit 77; }
[[ $(id -u) == 0 ]] || { echo "SKIP: installing a package needs root"; exit 77; }
if [[ $(dpkg-query -W -f='${db:Status-Status}' larkspur 2>/dev/null || true) == installed ]]; then
    echo "SKIP: a larkspur package is installed already"
    exit 77
fi
# The newest package, should earlier builds have left theirs.
package=
for candidate in "$build"/larkspur_*.deb; do
    [[ -f $candidate && ( -z $package || $candidate -nt $package ) ]] && package=$candidate
done
[[ -n $package ]] || { echo "FAIL: no package in $build (the test command runs cpack)" >&2; exit 1; }

if command -v lintian >/dev/null; then
    findings=$(lintian --fail-on none --tag-display-limit 0 "$package" 2>/dev/null || true)
    [[ -z $findings ]] || { echo "FAIL: lintian reports:"; echo "$findings"; exit 1; } >&2
    echo "lintian: no findings"
else
    echo "FAIL: lintian is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
grep -qx /etc/xdg/autostart/larkspur.desktop <<<"$(dpkg-deb --info "$package" conffiles)" ||
    { echo "FAIL: the autostart entry is not a conffile" >&2; exit 1; }

trap 'dpkg -r larkspur >/dev/null 2>&1 || true' EXIT
installed=$(dpkg -i "$package") || { echo "FAIL: dpkg -i $package" >&2; exit 1; }
grep -q "sudo usermod -aG dialout" <<<"$installed" ||
    { echo "FAIL: no note about port access at installation: $installed" >&2; exit 1; }
for file in /usr/bin/larkspur /usr/bin/larkspur-emulator /usr/lib/udev/rules.d/60-larkspur-reader.rules \
    /usr/lib/udev/rules.d/70-larkspur-uinput.rules \
    /usr/share/applications/larkspur.desktop /etc/xdg/autostart/larkspur.desktop \
    /usr/share/man/man1/larkspur.1.gz /usr/share/man/man1/larkspur-emulator.1.gz \
    /usr/share/icons/hicolor/scalable/apps/larkspur.svg /usr/share/doc/larkspur/copyright; do
    [[ -e $file ]] || { echo "FAIL: the package did not install $file" >&2; exit 1; }
done
grant=/usr/share/applications/larkspur-kwin-grant.desktop
{ grep -qx 'Exec=/usr/bin/larkspur' "$grant" &&
    grep -q '^X-KDE-Wayland-Interfaces=.*org_kde_kwin_fake_input' "$grant"; } ||
    { echo "FAIL: $grant does not grant KWin's fake input to /usr/bin/larkspur" >&2; exit 1; }
grep -q 'TAG+="uaccess"' /usr/lib/udev/rules.d/60-larkspur-reader.rules ||
    { echo "FAIL: the udev rule does not give the port to the seat's user" >&2; exit 1; }
# uinput goes to the user at the seat and to nobody else: whoever may write it types into every
# desktop and console of the machine.
uinput_rule=$(grep -v '^#' /usr/lib/udev/rules.d/70-larkspur-uinput.rules)
[[ $uinput_rule == *'KERNEL=="uinput"'* && $uinput_rule == *'SUBSYSTEM=="misc"'* &&
    $uinput_rule == *'TAG+="uaccess"'* && $uinput_rule == *'OPTIONS+="static_node=uinput"'* ]] ||
    { echo "FAIL: the uinput rule does not give /dev/uinput to the seat's user: $uinput_rule" >&2; exit 1; }
[[ $uinput_rule != *MODE=* && $uinput_rule != *GROUP=* && $uinput_rule != *OWNER=* ]] ||
    { echo "FAIL: the uinput rule gives /dev/uinput to more than the seat's user: $uinput_rule" >&2; exit 1; }
shown=$(/usr/bin/larkspur --version)
[[ $shown == "larkspur $version" ]] || { echo "FAIL: larkspur --version said '$shown'" >&2; exit 1; }
grep -q '^Usage: larkspur-emulator' <<<"$(/usr/bin/larkspur-emulator --help)" ||
    { echo "FAIL: the installed emulator does not run" >&2; exit 1; }
dpkg -r larkspur >/dev/null
[[ ! -e /usr/bin/larkspur ]] || { echo "FAIL: dpkg -r left /usr/bin/larkspur" >&2; exit 1; }
trap - EXIT
echo "PASS: $(basename "$package") installs, says '$shown' and is removed again"
