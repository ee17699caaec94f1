#!/usr/bin/env bash
# Installs the Debian packages Larkspur needs, skipping those already present. Needs root (or
# sudo) only when something is missing.
#   install-deps.sh run   what building and running the Linux programs needs (scripts/run.sh)
#   install-deps.sh       all of that, and what testing needs: test frameworks, Wine and MinGW
#                         for the Windows build, clang for fuzzing, lintian (scripts/test.sh)
set -euo pipefail

run_packages=(
    g++ cmake ninja-build pkg-config       # toolchain
    qt6-base-dev                           # bar window on Linux
    libx11-dev libxtst-dev                 # X11 keyboard and window services
    libxkbcommon-dev libxkbcommon-x11-dev libx11-xcb-dev  # keymaps: characters to keys, X11 and Wayland
    libtomlplusplus-dev libcli11-dev       # settings file and command line (header-only)
    libsystemd-dev                         # sd-bus: GNOME's remote desktop, KWin's layout
    libglib2.0-dev                         # GSettings: the input source in use on GNOME
    libwayland-dev                         # Wayland client library and wayland-scanner
    libpcsclite-dev                        # PC/SC contactless readers, through pcscd's client library
    qt6-wayland                            # the bar window on a Wayland session without X
    xvfb xauth openbox                     # a virtual display with a window manager when there is none
)
test_packages=(
    libgtest-dev libgmock-dev              # unit tests
    libbenchmark-dev                       # benchmarks
    clang libclang-rt-14-dev               # fuzz targets: libFuzzer and the sanitizer runtimes
    clang-format clang-tidy                # lint: formatting and static checks in the test command
    shellcheck                             # lint: the shell scripts
    x11-utils imagemagick                  # window checks and screenshots in end-to-end runs
    fonts-droid-fallback                   # CJK glyphs: the bar window's Unicode text, tests' pictures
    xdotool                                # window activation in end-to-end runs; typing benchmark
    x11-xkb-utils                          # setxkbmap: the layouts in end-to-end runs
    x11-xserver-utils                      # xset: the Caps Lock state in the Wine layout runs
    dpkg-dev                               # dpkg-shlibdeps: the .deb's library dependencies
    lintian                                # checks the .deb against Debian's policy
    g++-mingw-w64-x86-64-posix             # Windows cross build (posix threads: std::mutex)
    binutils-mingw-w64-x86-64              # strip for larkspur.exe in the zip
    nsis                                   # makensis: the Windows setup program
    librsvg2-bin icoutils                  # rsvg-convert and icotool: larkspur.exe's icon
    googletest                             # GoogleTest sources, built for the Windows suites
    wine wine64                            # runs the Windows suites and programs
    wayland-protocols                      # xdg-shell for the tests' own Wayland window
    sway xwayland grim jq                  # headless compositor, its X server, screenshots and
                                           # window tree for the Wayland end-to-end runs
    wtype                                  # the Wayland typing benchmark's yardstick
    mutter dbus-daemon dbus-bin            # headless GNOME compositor, a private session bus
                                           # and its monitor for the GNOME end-to-end run,
    xdg-desktop-portal xdg-desktop-portal-gnome  # and the desktop portal with GNOME's backend
    kwin-wayland                           # KDE's compositor for the KWin end-to-end run
    pcscd                                  # the smart-card daemon, started in the PC/SC end-to-end runs
    vsmartcard-vpcd                        # pcscd's virtual reader, which the PC/SC emulator's card joins
    pcsc-tools                             # pcsc_scan: what pcscd sees, when a PC/SC run fails
)

case "${1:-all}" in
    run) packages=("${run_packages[@]}") ;;
    all) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 [run|all]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [[ "$status" == installed ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing ${#missing[@]} missing Debian packages: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "error: need root or sudo to install ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
apt_options=(-o DPkg::Lock::Timeout=600)
echo "--- apt-get update"
"${as_root[@]}" apt-get "${apt_options[@]}" update
echo "--- apt-get install (apt shows each package as it is fetched and set up)"
"${as_root[@]}" apt-get "${apt_options[@]}" install -y --no-install-recommends "${missing[@]}"
