#!/usr/bin/env bash
# The long form of the kill test, for release checks: tarnlok-cli is killed
# with SIGKILL at random moments and at single system calls while it
# encrypts and decrypts files of several sizes (up to 3 MiB), and after
# every run each file must be whole under a right name, the user's other
# files untouched, no permission wider, and no working file left where the
# folder supports unnamed working files. A second part plays a file system
# without them (named working files) and counts what a kill leaves there.
# Prints the figures of both; exits non-zero when anything was lost.
#
# Usage: tools/kill-anywhere.sh [RUNS] [SEED] [BUILD_DIR]
#   defaults: 1000 runs (and a third of them with named working files), seed 1, build.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000}
seed=${2:-1}
build=${3:-build}
command -v strace > /dev/null || { echo "strace is missing (Debian package \"strace\")." >&2; exit 1; }
[[ -f $build/CMakeCache.txt ]] || CMAKE_CXX_COMPILER_LAUNCHER=ccache cmake -S . -B "$build" > /dev/null
cmake --build "$build" -j2 --target tarnlok-cli kill_anywhere fs_faults > /dev/null

status=0
"$build/kill_anywhere" --cli "$build/tarnlok-cli" --runs "$runs" --seed "$seed" --large || status=1
"$build/kill_anywhere" --cli "$build/tarnlok-cli" --preload "$build/tests/support/libfs_faults.so" --named \
  --runs $(( (runs + 2) / 3 )) --seed "$((seed + 1))" --large || status=1
exit $status
