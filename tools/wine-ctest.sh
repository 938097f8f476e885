#!/usr/bin/env bash
# Runs ctest in a Windows build folder (see cmake/WindowsTests.cmake), whose
# tests run under wine:
#   tools/wine-ctest.sh BUILD [CTEST-OPTION]...
# The build's own wine prefix (made on the first run, which takes some
# seconds) is started with its background services before ctest, and stopped
# after it, so that no wine process holds on to ctest's output. Its desktop
# is a virtual X display of its own (TARNLOK_WINE_DISPLAY), on which the
# window program's test shows its windows: wine's desktop keeps the display
# it was started with for every program of the session.
set -euo pipefail
build=${1:?usage: $0 BUILD [CTEST-OPTION]...}
shift
prefix=$(sed -n 's/^TARNLOK_WINEPREFIX:PATH=//p' "$build/CMakeCache.txt")
[[ -n $prefix ]] || { echo "$build is not a Windows build folder" >&2; exit 1; }
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
mkdir -p "$WINEPREFIX"

xvfb=
displayfile=$(mktemp)
stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null || true
  rm -f "$displayfile"
}
trap stop_wine EXIT
unset DISPLAY WAYLAND_DISPLAY TARNLOK_WINE_DISPLAY
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$displayfile" 2>/dev/null </dev/null &
  xvfb=$!
  for _ in $(seq 100); do
    [[ -s $displayfile ]] && break
    sleep 0.1
  done
  [[ -s $displayfile ]] && export DISPLAY=:$(head -1 "$displayfile") TARNLOK_WINE_DISPLAY=:$(head -1 "$displayfile")
fi
# (A server already running for this prefix is used as it is.)
wineserver -p </dev/null >/dev/null 2>&1 || true
wine wineboot </dev/null >/dev/null 2>&1
ctest --test-dir "$build" "$@"
