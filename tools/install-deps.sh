#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tarnlok
# need, when they are missing. Safe to run again; uses sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  qt6-base-dev libgl-dev
  libjpeg62-turbo-dev libinih-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  openssl coreutils time strace xvfb xauth fonts-dejavu-core fonts-dejavu-extra
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl man-db
  dpkg-dev file lintian
  # Foreign file systems for the engine's tests, mounted through FUSE.
  exfat-fuse exfatprogs fusefat dosfstools ntfs-3g python3-fusepy
  # The Windows build: the cross compiler (posix thread model), wine to run
  # its tests, ninja for the Qt cross build (tools/build-qt-windows.sh), tmux
  # for the console of tarnlok-cli.exe under wine.
  g++-mingw-w64-x86-64-posix wine64 wine ninja-build tmux
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}" >&2
as_root=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "These packages are missing and sudo is not available: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
