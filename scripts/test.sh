#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in the optimised build and in the
# AddressSanitizer + UndefinedBehaviorSanitizer build, checks the sources with clang-format and
# clang-tidy, cross-builds for Windows with warnings as errors and runs the Windows suites under
# Wine in a prefix made for this run and thrown away after it, and runs every fuzz target briefly
# on its seed corpus. The optimised build is also packed as a .deb, which its tests install and
# remove again.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
for preset in release asan; do
    echo "=== ${preset}: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    if [[ $preset == release ]]; then
        echo "=== release: Debian package"
        (cd "build/$preset" && cpack -G DEB >/dev/null && ls larkspur_*.deb)
        echo "=== lint: clang-format and clang-tidy"
        bash scripts/lint.sh "build/$preset"
    fi
    echo "=== ${preset}: test"
    ctest --preset "$preset" -j "$jobs"
done

echo "=== windows: cross-build with MinGW-w64"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
echo "=== windows: test under Wine, in a fresh prefix"
env -u WINEPREFIX bash scripts/with-wine.sh ctest --preset windows -j "$jobs"
echo "=== windows: package"
(cd build/windows && cpack -G ZIP >/dev/null)
cmake --build --preset windows --target larkspur_setup >/dev/null
ls -l build/windows/larkspur-*-setup.exe
cmake -E tar tf build/windows/larkspur-*-win64.zip
bash tests/packaging/windows_zip.sh build/windows/larkspur-*-win64.zip build/windows/zip-check

echo "=== fuzz: build and run each target briefly"
bash scripts/fuzz.sh --jobs "$(nproc)"
