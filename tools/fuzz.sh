#!/usr/bin/env bash
# Builds the skin's libFuzzer targets with clang (AddressSanitizer and UBSan)
# into build-fuzz/ and runs each on its seed corpus in tests/fuzz/corpus/:
# the option-file loader, the loader followed by painting every section and
# mask, and the picture decoders.
#   tools/fuzz.sh            three minutes per target
#   tools/fuzz.sh --short    about 25 seconds per target (part of tools/test.sh)
#   tools/fuzz.sh SECONDS    that long per target
# New inputs that the fuzzer finds go to build-fuzz/corpus/, so the committed
# seeds stay small; a crash leaves its input in build-fuzz/ and fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=180
case "${1:-}" in
  --short) seconds=25 ;;
  "") ;;
  *[!0-9]*) echo "usage: $0 [--short | SECONDS]" >&2; exit 2 ;;
  *) seconds=$1 ;;
esac

build=build-fuzz
CC=clang CXX=clang++ cmake -S tests/fuzz -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
for target in options paint pictures; do
  work="$build/corpus/$target"
  mkdir -p "$work"
  echo "fuzzing $target for ${seconds}s"
  (cd "$build" && "./fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
     -print_final_stats=1 "corpus/$target" "../tests/fuzz/corpus/$target") 2>&1 | tail -n 12
done
