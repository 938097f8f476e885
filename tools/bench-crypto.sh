#!/usr/bin/env bash
# Measures the crypto primitives against OpenSSL on this machine and prints
# each throughput as a ratio against OpenSSL's, both measured in the same run:
# triple-DES CBC encryption and decryption, and MD5.
#
#   tools/bench-crypto.sh [ROUNDS]     (default 3 rounds; the median is shown)
#
# Builds the benchmarks into build-bench with the program's own build type.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
build="build-bench"

command -v openssl >/dev/null || { echo "bench-crypto: openssl is not installed" >&2; exit 1; }

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNLOK_BENCH=ON -DTARNLOK_GUI=OFF \
  -DTARNLOK_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target crypto_bench >/dev/null

# Two-key triple-DES lives in OpenSSL 3's legacy provider on some systems.
providers=()
if ! openssl speed -mr -seconds 1 -bytes 16 -evp des-ede-cbc 2>/dev/null | grep -q '^+F:'; then
  providers=(-provider legacy -provider default)
  openssl speed "${providers[@]}" -mr -seconds 1 -bytes 16 -evp des-ede-cbc 2>/dev/null | grep -q '^+F:' ||
    { echo "bench-crypto: this openssl has no des-ede-cbc" >&2; exit 1; }
fi

# OpenSSL's bytes per second (user CPU time, as ours) for 16 KiB chunks.
openssl_rate() {
  openssl speed "${providers[@]}" -mr -seconds 3 -bytes 16384 "$@" 2>/dev/null |
    awk -F: '/^\+F:/ { print $4 }' | tail -n 1
}

# Our bytes per second (CPU time) for one benchmark.
our_rate() {
  "$build/crypto_bench" --benchmark_filter="^$1/" --benchmark_format=csv 2>/dev/null |
    awk -F, -v name="$1" 'index($1, name) { print $6 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A ratios ours theirs
for ((i = 1; i <= rounds; i++)); do
  for case in "TripleDesCbcEncrypt|-evp des-ede-cbc" "TripleDesCbcDecrypt|-decrypt -evp des-ede-cbc" "Md5|-evp md5"; do
    name=${case%%|*}
    # shellcheck disable=SC2086  # the OpenSSL arguments are meant to split
    peer=$(openssl_rate ${case#*|})
    mine=$(our_rate "BM_$name")
    ours[$name]+="$mine "
    theirs[$name]+="$peer "
    ratios[$name]+="$(awk -v a="$mine" -v b="$peer" 'BEGIN { printf "%.3f", a / b }') "
  done
done

printf '%-22s %12s %12s %8s   (%d rounds, medians; MB = 10^6 bytes)\n' "" "Tarnlok MB/s" "OpenSSL MB/s" "ratio" "$rounds"
for name in TripleDesCbcEncrypt TripleDesCbcDecrypt Md5; do
  printf '%-22s %12.1f %12.1f %7.2fx   ratios: %s\n' "$name" \
    "$(tr ' ' '\n' <<<"${ours[$name]}" | grep . | median | awk '{ print $1 / 1e6 }')" \
    "$(tr ' ' '\n' <<<"${theirs[$name]}" | grep . | median | awk '{ print $1 / 1e6 }')" \
    "$(tr ' ' '\n' <<<"${ratios[$name]}" | grep . | median)" "${ratios[$name]}"
done
