#!/usr/bin/env bash
# End-to-end speed and memory of tarnlok-cli against its peers, in one run:
#   encrypt: tarnlok-cli encrypt FILE   vs  openssl enc -des-ede-cbc of FILE, then md5sum FILE
#   decrypt: tarnlok-cli decrypt FILE   vs  openssl enc -d -des-ede-cbc of FILE, then md5sum of the output
# Each pair runs ROUNDS times, tarnlok and peer in turn; the medians and the
# median of the per-round ratios are printed, with the peak memory of tarnlok-cli.
#
# Usage: tools/bench-engine.sh [BUILD_DIR] [SIZE_MIB] [ROUNDS]
#   defaults: build, 256, 3. Needs /usr/bin/time (Debian package "time").
#   With TARNLOK_CRYPTO_PORTABLE=1 in the environment tarnlok-cli runs the
#   portable crypto instead of the vector variants.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
size_mib=${2:-256}
rounds=${3:-3}
cli=$(realpath "$build/tarnlok-cli")
[[ -x $cli ]] || { echo "No $build/tarnlok-cli; build it first." >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing (Debian package \"time\")." >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnlok-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export XDG_CONFIG_HOME="$work/config"  # default settings, whatever the user has

key=00112233445566778899aabbccddeeff
iv=0001020304050607
head -c $((size_mib * 1024 * 1024)) /dev/urandom > plain
printf 'pw\n' > password
cp plain warmup && "$cli" --password-stdin encrypt warmup < password > /dev/null && rm -f warmup.tlk
openssl enc -des-ede-cbc -K $key -iv $iv -in plain -out peer.enc

# Runs a command under /usr/bin/time; prints "seconds kilobytes".
measure() {
  /usr/bin/time -f '%e %M' -o timing "$@" > /dev/null
  cat timing
}

declare -a t_enc p_enc t_dec p_dec r_enc r_dec m_enc m_dec
for ((i = 0; i < rounds; i++)); do
  # Tarnlok rewrites the name it is given, and refuses to encrypt a file
  # with hard links: work on a copy (made outside the timing).
  cp --reflink=auto plain work
  read -r secs kb < <(measure sh -c "exec '$cli' --password-stdin encrypt work < password")
  t_enc+=("$secs"); m_enc+=("$kb")
  read -r secs _ < <(measure sh -c "openssl enc -des-ede-cbc -K $key -iv $iv -in plain -out peer.out && md5sum plain")
  p_enc+=("$secs")
  r_enc+=("$(awk -v a="${t_enc[-1]}" -v b="$secs" 'BEGIN { print a / b }')")

  read -r secs kb < <(measure sh -c "exec '$cli' --password-stdin decrypt work.tlk < password")
  t_dec+=("$secs"); m_dec+=("$kb")
  cmp -s work plain || { echo "decrypted file differs from the original" >&2; exit 1; }
  rm -f work
  read -r secs _ < <(measure sh -c "openssl enc -d -des-ede-cbc -K $key -iv $iv -in peer.enc -out peer.out && md5sum peer.out")
  p_dec+=("$secs")
  r_dec+=("$(awk -v a="${t_dec[-1]}" -v b="$secs" 'BEGIN { print a / b }')")
done

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf 'file %d MiB, %d rounds (medians)\n' "$size_mib" "$rounds"
printf 'encrypt: tarnlok-cli %ss, openssl+md5sum %ss, ratio %.2f (target <= 0.8), peak %d KiB (target <= 16384)\n' \
  "$(median "${t_enc[@]}")" "$(median "${p_enc[@]}")" "$(median "${r_enc[@]}")" "$(median "${m_enc[@]}")"
printf 'decrypt: tarnlok-cli %ss, openssl+md5sum %ss, ratio %.2f (target <= 0.15), peak %d KiB (target <= 16384)\n' \
  "$(median "${t_dec[@]}")" "$(median "${p_dec[@]}")" "$(median "${r_dec[@]}")" "$(median "${m_dec[@]}")"
