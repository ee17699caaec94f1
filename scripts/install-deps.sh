#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Larkspur need,
# skipping those already present. Needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config       # toolchain
    libgtest-dev libgmock-dev              # unit tests
    libbenchmark-dev                       # benchmarks
    clang libclang-rt-14-dev               # fuzz targets: libFuzzer and the sanitizer runtimes
    clang-format clang-tidy                # lint: formatting and static checks in the test command
    qt6-base-dev                           # bar window on Linux
    libx11-dev libxtst-dev                 # X11 keyboard and window services
    xvfb xauth x11-utils imagemagick       # virtual display and screenshots for end-to-end runs
    openbox                                # window manager for the EWMH end-to-end runs and run.sh
    xdotool                                # window activation in end-to-end runs; typing benchmark
    x11-xkb-utils                          # setxkbmap: the German layout in end-to-end runs
    dpkg-dev                               # dpkg-shlibdeps: the .deb's library dependencies
    g++-mingw-w64-x86-64-posix             # Windows cross build (posix threads: std::mutex)
    googletest                             # GoogleTest sources, built for the Windows suites
    wine wine64                            # runs the Windows suites and programs
    libwayland-dev wayland-protocols       # Wayland client library, wayland-scanner, xdg-shell
    libxkbcommon-dev                       # keymaps of our own virtual keyboard on Wayland
    qt6-wayland                            # the bar window on a Wayland session without X
    sway xwayland grim jq                  # headless compositor, its X server, screenshots and
                                           # window tree for the Wayland end-to-end runs
    wtype                                  # the Wayland typing benchmark's yardstick
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [[ "$status" == installed ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing missing packages: ${missing[*]}"
as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "error: need root or sudo to install ${missing[*]}" >&2; exit 1; }
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
