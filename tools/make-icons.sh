#!/usr/bin/env bash
# Redraws the program's icon and the icon of Tarnlok files (an SVG picture
# and PNG pictures of 16 to 256 pixels each) into resources/icon/. The output
# is committed; the build only installs it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-iconart
cmake -S tools/iconart -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 >/dev/null
mkdir -p resources/icon
"$build/iconart" resources/icon
