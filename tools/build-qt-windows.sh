#!/usr/bin/env bash
# Builds Qt 6 (qtbase: Core, Gui, Widgets) for 64-bit Windows from Debian's
# qt6-base source package, static and cross-compiled with mingw-w64, for the
# Windows build of the window program. The result is installed into a cache
# folder outside the repository and kept there:
#
#   ${TARNLOK_CACHE_DIR:-~/.cache/tarnlok}/qt6-windows/VERSION-KEY/
#
# KEY is a digest of everything the build depends on (the source version,
# the configure options, the toolchain file, the compilers and the headers
# supplied below), so that a later run with the same inputs reuses the
# installed Qt in a moment and a change to any of them builds anew. The path
# of the installed Qt is printed on the last line of standard output.
#
# The build takes about half an hour of two cores; it runs at the lowest
# priority (nice 19). Options:
#   --jobs N   parallel compile jobs (default 2)
#   --keep     keep the build folder (about 2 GB) after a successful build
# An unsuccessful build keeps its folder, and the next run goes on from it.
#
# An application uses it with
#   cmake -DCMAKE_TOOLCHAIN_FILE=QT/lib/cmake/Qt6/qt.toolchain.cmake \
#         -DQT_CHAINLOAD_TOOLCHAIN_FILE=REPO/cmake/mingw-w64-x86_64.cmake ...
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
jobs=2
keep=0
while [[ $# -gt 0 ]]; do
  case "$1" in
    --jobs) jobs=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--jobs N] [--keep]" >&2; exit 64 ;;
  esac
done

as_root=()
if [[ $(id -u) -ne 0 ]]; then as_root=(sudo); fi

"$repo"/tools/install-deps.sh >&2

toolchain=$repo/cmake/mingw-w64-x86_64.cmake
headers=$repo/tools/qt-windows
cxx=x86_64-w64-mingw32-g++-posix

# The host tools (moc, rcc, uic, ...) are Debian's own, so the source must be
# the very version of the installed qt6-base-dev.
version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev)

# Static, Widgets only, every third-party library from Qt's own tree (none of
# the system's is built for Windows), no OpenGL (the windows platform plugin
# draws with GDI).
options=(
  -release -static -xplatform win32-g++ -qt-host-path /usr
  -nomake examples -nomake tests -no-pkg-config -no-zstd
  -no-opengl -no-icu -no-dbus
  -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre
  -no-feature-sql -no-feature-network -no-feature-testlib -no-feature-printsupport
  -no-feature-concurrent -no-feature-xml -no-feature-androiddeployqt
)

key_inputs() {
  echo "qt6-base $version"
  printf '%s\n' "${options[@]}"
  cat "$toolchain" "$headers"/*.h
  "$cxx" -v 2>&1 | tail -1
  dpkg-query -W -f='${Package} ${Version}\n' g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev qt6-base-dev
}
key=$(key_inputs | sha256sum | cut -c1-16)
cache=${TARNLOK_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tarnlok}/qt6-windows
prefix=$cache/${version%%+*}-$key
# One build at a time: a second run waits for the first and then finds its
# result.
mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [[ -f $prefix/.complete ]]; then
  echo "Qt for Windows: reusing $prefix" >&2
  echo "$prefix"
  exit 0
fi

# apt-get source needs a deb-src entry beside the deb entry that Debian's
# qt6-base-dev came from. When there is none, one is written into a file of
# its own, a copy of that entry with the type changed.
add_source_entry() {
  local pkg=qt6-base-dev origin entry file number
  origin=$(apt-cache madison "$pkg" |
    awk -F' [|] ' -v v="$(dpkg-query -W -f='${Version}' "$pkg")" '$2 == v { print $3; exit }')
  entry=$(apt-get indextargets --no-release-info "Description: $origin" | sed -n 's/^Sourcesentry: //p' | head -1)
  file=${entry%:*}
  number=${entry##*:}
  if [[ -z $origin || -z $entry || ! -f $file ]]; then
    echo "Cannot tell which apt entry $pkg comes from; add a deb-src line for it by hand." >&2
    exit 1
  fi
  echo "Adding a deb-src entry beside $entry" >&2
  if [[ $file == *.sources ]]; then
    # deb822: the entry is the stanza of that number.
    awk -v n="$number" 'BEGIN { RS = ""; ORS = "\n" } NR == n' "$file" |
      sed 's/^Types:.*/Types: deb-src/' |
      "${as_root[@]}" tee /etc/apt/sources.list.d/tarnlok-deb-src.sources >/dev/null
  else
    sed -n "${number}p" "$file" | sed 's/^deb /deb-src /' |
      "${as_root[@]}" tee /etc/apt/sources.list.d/tarnlok-deb-src.list >/dev/null
  fi
  "${as_root[@]}" apt-get update -q >&2
}

if ! apt-cache showsrc --only-source qt6-base 2>/dev/null | grep -qx "Version: $version"; then
  add_source_entry
  if ! apt-cache showsrc --only-source qt6-base 2>/dev/null | grep -qx "Version: $version"; then
    echo "apt offers no source of qt6-base $version" >&2
    exit 1
  fi
fi

src=$cache/src-$version
if [[ ! -f $src/.complete ]]; then
  rm -rf "$src"
  mkdir -p "$src"
  (cd "$src" && apt-get source -q "qt6-base=$version" >&2)
  touch "$src/.complete"
fi
tree=$(find "$src" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -1)

# Debian's source leaves out the tablet API's header that the windows
# platform plugin includes; the plugin loads wintab32.dll at run time and
# needs only the declarations, which tools/qt-windows holds.
mkdir -p "$tree/src/3rdparty/wintab"
cp "$headers"/*.h "$tree/src/3rdparty/wintab/"

build=$cache/build-$key
mkdir -p "$build"
start=$SECONDS
cd "$build"
if [[ ! -f build.ninja ]]; then
  nice -n 19 "$tree"/configure -prefix "$prefix" "${options[@]}" -- \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >&2
fi
nice -n 19 cmake --build . --parallel "$jobs" >&2
# The prefix counts as built only once everything is installed into it.
rm -rf "$prefix"
nice -n 19 cmake --install . >&2
touch "$prefix/.complete"
echo "Qt for Windows built in $((SECONDS - start)) s: $prefix ($(du -sh "$prefix" | cut -f1))" >&2
cd "$cache"
if [[ $keep -eq 0 ]]; then rm -rf "$build" "$src"; fi
echo "$prefix"
