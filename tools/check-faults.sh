#!/usr/bin/env bash
# Puts the faults of tools/faults/ into the safety code one at a time, on a
# scratch copy of the tree under /tmp (never the tree it is run from), builds
# that copy and runs the tests that guard the user's files (every test of a
# build without the windows: the file layer, the engine, tarnlok-cli, the
# foreign file systems, the short kill-anywhere form and the unprivileged
# runs), then lists which faults the tests caught. A tool for developers who
# change the safety code, not part of the test command.
#
# Each fault is a patch, tools/faults/NN-name.patch, whose first line says
# what it breaks. A patch that no longer applies to the code is said as such
# (make it anew against the changed code), as is one that does not build.
#
# Usage: tools/check-faults.sh [--gui] [--jobs N] [--keep] [FAULT...]
#   FAULT    a patch's name or number prefix (02b, 05-kept...); all by default
#   --gui    build the windows too and run their tests (slower)
#   --jobs   parallel build and test jobs (default 2)
#   --keep   keep the scratch copy and its build folder
# Exits 0 when every fault was caught, 1 otherwise.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
gui=OFF
jobs=2
keep=0
wanted=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --gui) gui=ON ;;
    --jobs) jobs=$2; shift ;;
    --keep) keep=1 ;;
    -h | --help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "Unknown option $1 (see --help)" >&2; exit 64 ;;
    *) wanted+=("$1") ;;
  esac
  shift
done

patches=()
for patch in "$top"/tools/faults/*.patch; do
  name=$(basename "$patch" .patch)
  if [[ ${#wanted[@]} -eq 0 ]]; then
    patches+=("$patch")
    continue
  fi
  for w in "${wanted[@]}"; do
    if [[ $name == "$w"* ]]; then patches+=("$patch"); break; fi
  done
done
[[ ${#patches[@]} -gt 0 ]] || { echo "No fault matches: ${wanted[*]}" >&2; exit 64; }

scratch=$(mktemp -d /tmp/tarnlok-faults.XXXXXX)
chmod 755 "$scratch"  # the unprivileged test runs reach the build through it
cleanup() { [[ $keep -eq 1 ]] && echo "Scratch copy kept in $scratch" >&2 || rm -rf "$scratch"; }
trap cleanup EXIT
src=$scratch/src
build=$scratch/build
log=$scratch/log
mkdir -p "$src" "$log"

# The tree as it stands, uncommitted changes included, without build folders.
(cd "$top" && git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [[ -e $f || -L $f ]] && printf '%s\0' "$f"; done |
  tar --null -T - -cf -) | tar -xf - -C "$src"

echo "Scratch copy: $src" >&2
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNLOK_GUI=$gui > "$log/configure" 2>&1 ||
  { cat "$log/configure" >&2; exit 1; }

build() { nice cmake --build "$build" -j"$jobs" > "$1" 2>&1; }

# Runs the tests; prints the names of those that failed, one a line.
run_tests() {
  local out=$1
  local status=0
  (cd "$build" && ctest -j"$jobs" --timeout 600 > "$out" 2>&1) || status=$?
  sed -n '/^The following tests FAILED:/,$p' "$out" |
    sed -n 's/^[[:space:]]*[0-9]* - \(.*\) ([^()]*)$/\1/p' | sed 's/ *# GetParam.*//'
  # A failure that ctest names no test for (none found, say) still counts.
  if [[ $status -ne 0 ]] && ! grep -q '^The following tests FAILED:' "$out"; then echo "(ctest: status $status)"; fi
}

echo "Building the copy as it is and running its tests ..." >&2
build "$log/build-clean" || { tail -30 "$log/build-clean" >&2; echo "The tree does not build as it is." >&2; exit 1; }
failed=$(run_tests "$log/tests-clean")
if [[ -n $failed ]]; then
  echo "The tests fail without any fault; fix that first:" >&2
  echo "$failed" | sed 's/^/  /' >&2
  exit 1
fi

caught=0
missed=0
broken=0
results=()
for patch in "${patches[@]}"; do
  name=$(basename "$patch" .patch)
  what=$(head -n 1 "$patch")
  echo "$name: $what" >&2
  if ! (cd "$src" && git apply --check "$patch") > "$log/$name.apply" 2>&1; then
    results+=("NO LONGER APPLIES  $name  ($(head -n 1 "$log/$name.apply"))")
    broken=$((broken + 1))
    continue
  fi
  (cd "$src" && git apply "$patch")
  if ! build "$log/$name.build"; then
    results+=("DOES NOT BUILD     $name  (see the build log with --keep)")
    broken=$((broken + 1))
  else
    failed=$(run_tests "$log/$name.tests")
    if [[ -n $failed ]]; then
      results+=("caught             $name  by $(echo "$failed" | paste -sd, - | sed 's/,/, /g')")
      caught=$((caught + 1))
    else
      results+=("NOT CAUGHT         $name  ($what)")
      missed=$((missed + 1))
    fi
  fi
  (cd "$src" && git apply -R "$patch")
done
# The copy as it was, built again, for a run that is kept.
build "$log/build-last" || true

echo
printf '%s\n' "${results[@]}"
echo
echo "${#patches[@]} faults: $caught caught, $missed not caught, $broken that no longer apply or do not build."
[[ $caught -eq ${#patches[@]} ]]
