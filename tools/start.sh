#!/usr/bin/env bash
# Builds Tarnlok and starts it. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [[ ! -x build/tarnlok ]]; then
  echo "The Tarnlok window program is not built yet; build/tarnlok-cli is the command-line companion." >&2
  exit 1
fi
exec build/tarnlok "$@"
