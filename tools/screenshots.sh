#!/usr/bin/env bash
# Pictures of the program's windows: runs the scripted walk through them
# (build/tarnlok-tour, built with the program) on a virtual X display with a
# window manager, and saves page 0, page 1 (both steps of the password), page 2
# during a run, the result window (also of a cancelled run, of a run with
# files not done, and after an error), an error report over the window, the
# start page after it (then with "About" focused), and two message boxes as
# PNG files.
#
#   tools/screenshots.sh [--scale FACTOR] [--folder-skin] [--docs] [output folder]
#
# The default folder is build/screenshots (build/screenshots-FACTOR with a
# scale). --scale runs the windows at that device pixel ratio (Qt's
# QT_SCALE_FACTOR), as on a screen of 144 dpi for 1.5 or 192 dpi for 2; the
# pictures then have that many pixels per window pixel. --docs also copies
# the pictures that README.md and the AppStream data show into docs/.
# --folder-skin writes the built-in skin out as a skin folder in a temporary
# $XDG_DATA_HOME and takes the pictures with the skin read from there; they
# must be the same as those of the built-in skin (default folder
# build/screenshots-folder).
set -euo pipefail
cd "$(dirname "$0")/.."
scale=
docs=
folder_skin=
while [[ $# -gt 0 ]]; do
  case $1 in
    --scale)
      [[ $# -ge 2 && $2 =~ ^[0-9]+([.][0-9]+)?$ ]] || { echo "--scale needs a number such as 1.5" >&2; exit 64; }
      scale=$2
      shift 2
      ;;
    --docs) docs=1; shift ;;
    --folder-skin) folder_skin=1; shift ;;
    *) break ;;
  esac
done
[[ -n $docs && -n $folder_skin ]] && { echo "--docs takes the pictures of the built-in skin only" >&2; exit 64; }
out=${1:-build/screenshots${folder_skin:+-folder}${scale:+-$scale}}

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

# The program reads its skin folder from $XDG_DATA_HOME/tarnlok/skins/; with
# --folder-skin that is a temporary folder holding the built-in skin.
data_home=$(mktemp -d)
trap 'rm -rf "$data_home"' EXIT
if [[ -n $folder_skin ]]; then
  QT_QPA_PLATFORM=offscreen XDG_DATA_HOME=$data_home XDG_CONFIG_HOME=$data_home \
    build/tarnlok-tour --write-skin-folder "$data_home/tarnlok/skins/TLblueish (internal)" >/dev/null
fi

# The screen holds 1024 x 768 window pixels at any scale.
screen=$(awk -v s="${scale:-1}" 'BEGIN { printf "%dx%d", 1024 * s + 0.5, 768 * s + 0.5 }')
xvfb-run -a -s "-screen 0 ${screen}x24 -dpi 96" bash -c '
  wm=
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
  fi
  status=0
  if [[ -n $2 ]]; then export QT_SCALE_FACTOR=$2; fi
  XDG_DATA_HOME=$3 build/tarnlok-tour "$1" || status=$?
  if [[ -n $wm ]]; then kill "$wm" 2>/dev/null || true; fi
  exit $status
' tour "$out" "$scale" "$data_home"
echo "Screenshots are in $out"
if [[ -n $docs ]]; then
  mkdir -p docs
  cp "$out/1-page0-start.png" docs/main-window.png
  cp "$out/2-page1-password.png" docs/password-page.png
  cp "$out/4-result.png" docs/result-window.png
  echo "docs/main-window.png, docs/password-page.png and docs/result-window.png are updated"
fi
