#!/usr/bin/env bash
# Runs ctest in a Windows build folder (see cmake/WindowsTests.cmake), whose
# tests run under wine:
#   tools/wine-ctest.sh BUILD [CTEST-OPTION]...
# The build's own wine prefix (made on the first run, which takes some
# seconds) is started with its background services before ctest, and stopped
# after it, so that no wine process holds on to ctest's output.
set -euo pipefail
build=${1:?usage: $0 BUILD [CTEST-OPTION]...}
shift
prefix=$(sed -n 's/^TARNLOK_WINEPREFIX:PATH=//p' "$build/CMakeCache.txt")
[[ -n $prefix ]] || { echo "$build is not a Windows build folder" >&2; exit 1; }
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$WINEPREFIX"

stop_wine() { wineserver -k >/dev/null 2>&1 || true; wineserver -w >/dev/null 2>&1 || true; }
trap stop_wine EXIT
# (A server already running for this prefix is used as it is.)
wineserver -p </dev/null >/dev/null 2>&1 || true
env -u DISPLAY -u WAYLAND_DISPLAY wine wineboot </dev/null >/dev/null 2>&1
ctest --test-dir "$build" "$@"
