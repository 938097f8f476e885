#!/usr/bin/env bash
# Measures the crypto primitives against OpenSSL on this machine and prints
# each throughput as a ratio against OpenSSL's, both measured in the same run:
# triple-DES CBC encryption, decryption (the variant chosen for this processor,
# then the others that run here, the portable one last) and MD5.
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

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each of our benchmarks is set against the OpenSSL figure of its direction.
declare -A ratios ours theirs label
names=()
for ((i = 1; i <= rounds; i++)); do
  declare -A peer=(
    [encrypt]=$(openssl_rate -evp des-ede-cbc)
    [decrypt]=$(openssl_rate -decrypt -evp des-ede-cbc)
    [md5]=$(openssl_rate -evp md5)
  )
  # name, bytes per second (CPU time), label
  while IFS=, read -r name rate text; do
    case $name in
      TripleDesCbcEncrypt) kind=encrypt ;;
      TripleDesCbcDecrypt*) kind=decrypt ;;
      *) kind=md5 ;;
    esac
    [[ -v "ours[$name]" ]] || names+=("$name")
    ours[$name]+="$rate "
    theirs[$name]+="${peer[$kind]} "
    ratios[$name]+="$(awk -v a="$rate" -v b="${peer[$kind]}" 'BEGIN { printf "%.3f", a / b }') "
    label[$name]=$text
  done < <("$build/crypto_bench" --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR > 1 { n = $1; gsub(/"/, "", n); sub(/^BM_/, "", n); sub(/\/.*/, "", n); l = $8; gsub(/"/, "", l); print n "," $6 "," l }')
done

printf '%-40s %12s %12s %8s   (%d rounds, medians; MB = 10^6 bytes)\n' "" "Tarnlok MB/s" "OpenSSL MB/s" "ratio" "$rounds"
for name in "${names[@]}"; do
  title=$name
  [[ -n ${label[$name]} ]] && title="$name (${label[$name]})"
  printf '%-40s %12.1f %12.1f %7.2fx   ratios: %s\n' "$title" \
    "$(tr ' ' '\n' <<<"${ours[$name]}" | grep . | median | awk '{ print $1 / 1e6 }')" \
    "$(tr ' ' '\n' <<<"${theirs[$name]}" | grep . | median | awk '{ print $1 / 1e6 }')" \
    "$(tr ' ' '\n' <<<"${ratios[$name]}" | grep . | median)" "${ratios[$name]}"
done
