#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test in the optimised build and in the
# AddressSanitizer + UndefinedBehaviorSanitizer build, cross-builds for Windows with warnings as
# errors and runs the Windows suites under Wine, and runs every fuzz target briefly on its seed
# corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
for preset in release asan; do
    echo "=== ${preset}: configure and build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "=== ${preset}: test"
    ctest --preset "$preset" -j "$jobs"
done

echo "=== windows: cross-build with MinGW-w64"
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
echo "=== windows: test under Wine"
bash scripts/with-wine.sh ctest --preset windows -j "$jobs"

echo "=== fuzz: build and run each target briefly"
bash scripts/fuzz.sh
