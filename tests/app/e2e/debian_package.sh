#!/usr/bin/env bash
# Installs the Debian package built by the test command, runs the installed larkspur --version
# and removes the package again. Skips where dpkg is missing, where it needs root we lack, or
# where a larkspur package is installed already (it is the user's, not ours to replace).
# Usage: debian_package.sh <build directory> <expected version>
set -euo pipefail

build=$1 version=$2
command -v dpkg >/dev/null || { echo "SKIP: no dpkg"; exit 77; }
[[ $(id -u) == 0 ]] || { echo "SKIP: installing a package needs root"; exit 77; }
if dpkg-query -W -f='${db:Status-Status}' larkspur 2>/dev/null | grep -q installed; then
    echo "SKIP: a larkspur package is installed already"
    exit 77
fi
package=$(ls -t "$build"/larkspur_*.deb 2>/dev/null | head -n 1 || true)
[[ -n $package ]] || { echo "FAIL: no package in $build (the test command runs cpack)" >&2; exit 1; }

trap 'dpkg -r larkspur >/dev/null 2>&1 || true' EXIT
dpkg -i "$package" >/dev/null || { echo "FAIL: dpkg -i $package" >&2; exit 1; }
for file in /usr/bin/larkspur /usr/bin/larkspur-emulator /usr/lib/udev/rules.d/60-larkspur-reader.rules \
    /usr/share/applications/larkspur.desktop /etc/xdg/autostart/larkspur.desktop; do
    [[ -e $file ]] || { echo "FAIL: the package did not install $file" >&2; exit 1; }
done
shown=$(/usr/bin/larkspur --version)
[[ $shown == "larkspur $version" ]] || { echo "FAIL: larkspur --version said '$shown'" >&2; exit 1; }
/usr/bin/larkspur-emulator --help | grep -q '^Usage: larkspur-emulator' ||
    { echo "FAIL: the installed emulator does not run" >&2; exit 1; }
dpkg -r larkspur >/dev/null
[[ ! -e /usr/bin/larkspur ]] || { echo "FAIL: dpkg -r left /usr/bin/larkspur" >&2; exit 1; }
trap - EXIT
echo "PASS: $(basename "$package") installs, says '$shown' and is removed again"
