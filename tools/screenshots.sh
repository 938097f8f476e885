#!/usr/bin/env bash
# Pictures of the program's windows: runs the scripted walk through them
# (build/tarnlok-tour, built with the tests) on a virtual X display with a
# window manager, and saves page 0, page 1 (both steps of the password), page 2
# during a run, the result window (also of a cancelled run), an error report
# over the window, the start page after it (then with "About" focused), and two
# message boxes as PNG files.
#
#   tools/screenshots.sh [output folder]          (default: build/screenshots)
#   tools/screenshots.sh --docs [output folder]   also copies the pictures that
#                                                 README.md and the AppStream data
#                                                 show into docs/
set -euo pipefail
cd "$(dirname "$0")/.."
docs=
if [[ ${1:-} == --docs ]]; then
  docs=1
  shift
fi
out=${1:-build/screenshots}

# A small window manager gives the windows their frames in the pictures.
need=()
command -v xvfb-run >/dev/null || need+=(xvfb xauth)
command -v openbox >/dev/null || need+=(openbox)
if [[ ${#need[@]} -gt 0 ]]; then
  as_root=()
  [[ $(id -u) -ne 0 ]] && as_root=(sudo)
  "${as_root[@]}" apt-get update -q >/dev/null
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${need[@]}" \
    || echo "Could not install ${need[*]}; the pictures may lack window frames." >&2
fi
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed" >&2; exit 1; }

cmake -S . -B build -DTARNLOK_TESTS=ON >/dev/null
cmake --build build -j2 --target tarnlok-tour
mkdir -p "$out"
rm -f "$out"/*.png

xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash -c '
  wm=
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
  fi
  status=0
  build/tarnlok-tour "$1" || status=$?
  if [[ -n $wm ]]; then kill "$wm" 2>/dev/null || true; fi
  exit $status
' tour "$out"
echo "Screenshots are in $out"
if [[ -n $docs ]]; then
  mkdir -p docs
  cp "$out/1-page0-start.png" docs/main-window.png
  cp "$out/2-page1-password.png" docs/password-page.png
  cp "$out/4-result.png" docs/result-window.png
  echo "docs/main-window.png, docs/password-page.png and docs/result-window.png are updated"
fi
