#!/usr/bin/env bash
# The two guards that keep a build step from starting a Windows program: a test program listed any
# other way than through larkspur_add_gtest fails the configure step, and the Windows build's
# emulator refuses to run a program outside scripts/with-wine.sh. Both must name the fix.
# Usage: registration_guard.sh <source root>
set -euo pipefail
root=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(RegistrationGuard LANGUAGES CXX)
enable_testing()
list(APPEND CMAKE_MODULE_PATH $root/cmake)
include(LarkspurGoogleTest)
add_executable(some_tests $root/tests/cmake/empty_test.cpp)
gtest_discover_tests(some_tests)
CMAKE
if cmake -S "$work" -B "$work/build" >"$work/configure.log" 2>&1; then
    echo "FAIL: a direct gtest_discover_tests call configured" >&2
    exit 1
fi
grep -q "larkspur_add_gtest(some_tests" "$work/configure.log" ||
    { cat "$work/configure.log"; echo "FAIL: the configure error does not name the fix" >&2; exit 1; }
echo "configure refuses gtest_discover_tests and names larkspur_add_gtest"

if output=$(env -u LARKSPUR_WINE_SESSION bash "$root/cmake/wine-emulator.sh" some_tests.exe 2>&1); then
    echo "FAIL: the emulator ran a program outside scripts/with-wine.sh" >&2
    exit 1
fi
{ grep -q "larkspur_add_gtest()" <<<"$output" && grep -q "scripts/with-wine.sh" <<<"$output"; } ||
    { echo "$output"; echo "FAIL: the emulator's refusal does not name the fix" >&2; exit 1; }
echo "the Windows emulator refuses to run outside scripts/with-wine.sh and names the fix"
