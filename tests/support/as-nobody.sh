#!/bin/sh
# Runs a test program as an ordinary user would: as nobody (group nogroup, no
# other groups, no capabilities), with a home and a temporary folder of its
# own, so that the file layer takes the ways an unprivileged run takes. Such
# a user cannot give a file to a group it is not in (fchown), and on kernels
# before 6.10 cannot link a descriptor by itself (linkat with AT_EMPTY_PATH);
# with the fault library given, that answer is played on newer kernels too.
# Skipped (status 77) when not run as root: the tests then run unprivileged
# anyway; and when nobody cannot reach the build (a tree under /root, say),
# with the reason, since the test command must pass wherever it is cloned.
#
# Usage: as-nobody.sh [--preload FS_FAULTS_LIBRARY] PROGRAM [ARGUMENT...]
set -eu
preload=
if [ "${1-}" = --preload ]; then
  preload=$2
  shift 2
fi
program=$1
shift
if [ "$(id -u)" -ne 0 ]; then
  echo "Not run as root: the tests run unprivileged already."
  exit 77
fi
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
chmod 755 "$home"
chown nobody:nogroup "$home"

for needed in "$program" $preload; do
  if ! as_nobody test -r "$needed"; then
    echo "Skipped: nobody cannot reach $needed; to run these tests, open the folders above the build folder to others (chmod o+rx)."
    exit 77
  fi
done
if ! as_nobody grep -q '^CapEff:[[:space:]]*0*$' /proc/self/status; then
  echo "The process still has capabilities as nobody; it would not run as an ordinary user." >&2
  exit 1
fi

set -- "$program" "$@"
if [ -n "$preload" ]; then
  set -- env LD_PRELOAD="$preload" TARNLOK_FS_FAULTS=no-empty-path "$@"
fi
cd "$home"
as_nobody env HOME="$home" TMPDIR="$home" XDG_CONFIG_HOME="$home/.config" "$@"
