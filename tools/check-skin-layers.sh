#!/usr/bin/env bash
# Checks that the includes of skin/ obey its layer rule (skin/README.md):
# each room includes only its own files and those of the rooms below it.
#   model     nothing above it
#   load      model
#   paint     model
#   link      paint, model
#   frame     link, paint, model
#   controls  link, paint, model
#   skin/ itself (the manager, the component registry): any room
# Prints each include that runs back up and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
  [model]="model"
  [load]="load model"
  [paint]="paint model"
  [link]="link paint model"
  [frame]="frame link paint model"
  [controls]="controls link paint model"
)

bad=0
for room in "${!allowed[@]}"; do
  [[ -d skin/$room ]] || { echo "skin/$room is missing" >&2; bad=1; continue; }
  while IFS=: read -r file _ target; do
    target=${target#*\"skin/}
    target=${target%%\"*}
    if [[ $target != */* ]]; then
      to=top
    else
      to=${target%%/*}
    fi
    if [[ " ${allowed[$room]} " != *" $to "* ]]; then
      echo "$file includes skin/$target: $room may include only ${allowed[$room]// /, }" >&2
      bad=1
    fi
  done < <(grep -rnE '^#include "skin/' "skin/$room" || true)
done
# Every folder of skin/ is a room that the rule knows.
for dir in skin/*/; do
  dir=${dir%/}
  [[ -n ${allowed[${dir#skin/}]+x} ]] || { echo "$dir is a room that the layer rule does not name" >&2; bad=1; }
done
[[ $bad -eq 0 ]] && echo "skin/: every include obeys the layer rule"
exit "$bad"
