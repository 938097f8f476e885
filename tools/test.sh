#!/usr/bin/env bash
# Builds Tarnlok and runs every test: the whole suite (Qt tests headless),
# the Debian package built and checked by lintian, then the non-window tests
# again under AddressSanitizer and UBSan, then the Windows build (tarnlok.exe
# and tarnlok-cli.exe) with its tests under wine.
# Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNLOK_BENCH=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

# The Debian package of that build: its contents, then lintian, whose errors
# fail the run (its warnings and notes are shown), as do its notes that a
# binary lacks the hardening of Debian's builds or keeps a section that
# stripping drops. cpack must leave the build folder as it was.
rm -f build/tarnlok_*.deb
# (The list lives outside the build folder: written inside, it may or may not
# list itself, depending on whether find passes it before sort creates it.)
before_cpack=$(mktemp)
find build -path build/_CPack_Packages -prune -o -print | sort >"$before_cpack"
(cd build && cpack -G DEB)
find build -path build/_CPack_Packages -prune -o -print | sort | grep -vx 'build/tarnlok_.*\.deb' |
  diff "$before_cpack" - || { echo "cpack left the files above in the build folder" >&2; exit 1; }
rm "$before_cpack"
deb=$(echo build/tarnlok_*.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
lintian --fail-on error --display-info "$deb" | tee build/lintian.log
if grep -E ': (hardening-|binary-has-unneeded-section)' build/lintian.log; then
  echo "lintian: the binaries above are not hardened or stripped as Debian's are" >&2
  exit 1
fi

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTARNLOK_SANITIZE=ON -DTARNLOK_GUI=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

if [[ -x tools/fuzz.sh ]]; then
  tools/fuzz.sh --short
fi

# The Windows build, cross-compiled with mingw-w64 against Qt for Windows
# (built once by tools/build-qt-windows.sh into a cache outside the
# repository, about 20 minutes; later runs reuse it in a moment); its tests
# run under wine in the build folder's own wine prefix, tarnlok-cli.exe's and
# tarnlok.exe's with files of the Linux build above and for it. A build
# folder made with another toolchain (or another Qt) is made anew.
qt=$(tools/build-qt-windows.sh | tail -1)
qt_toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
if [[ -f build-win/CMakeCache.txt ]] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$qt_toolchain" build-win/CMakeCache.txt &&
  ! grep -qxF "CMAKE_TOOLCHAIN_FILE:UNINITIALIZED=$qt_toolchain" build-win/CMakeCache.txt; then
  rm -rf build-win
fi
cmake --no-warn-unused-cli -S . -B build-win -DCMAKE_TOOLCHAIN_FILE="$qt_toolchain" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DTARNLOK_GUI=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNLOK_LINUX_CLI="$PWD/build/tarnlok-cli"
cmake --build build-win -j"$jobs"
tools/wine-ctest.sh build-win --output-on-failure -j"$jobs"
