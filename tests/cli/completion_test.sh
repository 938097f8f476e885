#!/usr/bin/env bash
# The bash completion of tarnlok-cli: options, then the action, then files
# that suit the action.
set -u
source "$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
touch a.tlk b.txt C.TLK d.Tlk.txt
mkdir d

status=0
check() {
    local want=$1 got
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _tarnlok_cli
    got=$( ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ')
    if [[ $got != "$want" ]]; then
        echo "tarnlok-cli ${*:2}: offered '$got', expected '$want'" >&2
        status=1
    fi
}

check '--password-fd --password-stdin' tarnlok-cli --pass
check 'check decrypt encrypt rekey' tarnlok-cli -v ''
check 'rekey' tarnlok-cli re
for action in decrypt check rekey; do
    check 'C.TLK a.tlk d' tarnlok-cli $action ''
done
check 'C.TLK a.tlk b.txt d d.Tlk.txt' tarnlok-cli --password-fd 3 encrypt ''
check '' tarnlok-cli --password-fd ''
check '' tarnlok-cli encrypt -- -
exit $status
