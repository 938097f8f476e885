#!/usr/bin/env bash
# Redraws the built-in skin's pictures (MASTER.BMP, BKGND.JPG, BLUE.JPG) into
# resources/forms/skin/. The output is committed; the program only decodes it.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-skinart
cmake -S tools/skinart -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 >/dev/null
mkdir -p resources/forms/skin
"$build/skinart" resources/forms/skin
