#!/usr/bin/env bash
# The long form of the kill test, for release checks: tarnlok-cli is killed
# with SIGKILL at random moments and at single system calls while it
# encrypts, decrypts and rekeys files of several sizes (up to 3 MiB), and
# after every run each file must be whole under a right name (a container
# under the old or the new password), the user's other files untouched, no
# permission wider and no working file holding plain text; the same command
# run again must then leave only finished files. A second part plays a file system without
# unnamed working files, and a third runs on an exFAT image mounted through
# FUSE (as root, with /dev/fuse and exfat-fuse; said and left out
# otherwise). Prints the figures of each; exits non-zero when anything was
# lost or left.
#
# Usage: tools/kill-anywhere.sh [RUNS] [SEED] [BUILD_DIR]
#   defaults: 1000 runs (and a third of them for each other part), seed 1, build.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000}
seed=${2:-1}
build=${3:-build}
command -v strace > /dev/null || { echo "strace is missing (Debian package \"strace\")." >&2; exit 1; }
[[ -f $build/CMakeCache.txt ]] || cmake -S . -B "$build" > /dev/null
cmake --build "$build" -j2 --target tarnlok-cli kill_anywhere fs_faults > /dev/null
third=$(( (runs + 2) / 3 ))

status=0
"$build/kill_anywhere" --cli "$build/tarnlok-cli" --runs "$runs" --seed "$seed" --large || status=1
"$build/kill_anywhere" --cli "$build/tarnlok-cli" --preload "$build/tests/support/libfs_faults.so" --named \
  --runs "$third" --seed "$((seed + 1))" --large || status=1

if [[ $(id -u) -ne 0 || ! -w /dev/fuse ]] || ! command -v mount.exfat-fuse > /dev/null; then
  echo "exFAT part left out: it needs root, /dev/fuse and exfat-fuse with exfatprogs." >&2
  exit $status
fi
work=$(mktemp -d)
loop=""
cleanup() {
  mountpoint -q "$work/mnt" && { umount "$work/mnt" || umount -l "$work/mnt"; }
  [[ -n $loop ]] && losetup -d "$loop"
  rm -rf "$work"
}
trap cleanup EXIT
truncate -s 256M "$work/exfat.img"
mkfs.exfat "$work/exfat.img" > /dev/null
loop=$(losetup -f --show "$work/exfat.img")
mkdir "$work/mnt"
mount.exfat-fuse "$loop" "$work/mnt" > /dev/null
"$build/kill_anywhere" --cli "$build/tarnlok-cli" --folder "$work/mnt" --runs "$third" --seed "$((seed + 2))" \
  --large || status=1
exit $status
