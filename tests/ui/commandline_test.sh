#!/usr/bin/env bash
# tarnlok's command line: the help and the version on standard output, usage
# errors on standard error with status 64. None of them may open a window:
# the program runs without a display, where a window could not start.
set -u
tarnlok=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

failures=0 total=0
# check STATUS STDOUT-PATTERN STDERR-PATTERN ARGUMENT...  (empty pattern: no output)
check() {
    local want=$1 out_pattern=$2 err_pattern=$3 got
    shift 3
    total=$((total + 1))
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$tarnlok" "$@" >"$dir/out" 2>"$dir/err"
    got=$?
    local ok=1
    [[ $got == "$want" ]] || ok=
    if [[ -z $out_pattern ]]; then [[ ! -s $dir/out ]] || ok=; else grep -q -- "$out_pattern" "$dir/out" || ok=; fi
    if [[ -z $err_pattern ]]; then [[ ! -s $dir/err ]] || ok=; else grep -q -- "$err_pattern" "$dir/err" || ok=; fi
    if [[ ! $ok ]]; then
        echo "FAIL: tarnlok $*: status $got (wanted $want)"
        sed 's/^/  out: /' "$dir/out"
        sed 's/^/  err: /' "$dir/err"
        failures=$((failures + 1))
    fi
}

check 0 '^Usage: tarnlok \[OPTION\]... \[FILE\]...$' '' --help
check 0 '^Usage: tarnlok' '' -h some-file
check 0 '^tarnlok [0-9]' '' --version
check 0 '^tarnlok [0-9]' '' -V
check 64 '' '^tarnlok: Unknown option "--bogus"\. Put -- before' a.txt --bogus
check 64 '' 'Unknown option "-x"' -x
check 64 '' 'Unknown option "-p"' -platform offscreen
check 64 '' '^tarnlok: An empty file name was given\.$' ''
check 64 '' "^Try 'tarnlok --help' for more information\.$" --bogus
# Help written nowhere is a failure, not a success.
if [[ -w /dev/full ]]; then
    total=$((total + 1))
    "$tarnlok" --help >/dev/full 2>/dev/null
    [[ $? == 1 ]] || { echo "FAIL: tarnlok --help >/dev/full did not end with status 1"; failures=$((failures + 1)); }
fi

# A relative file name while the current folder is gone: a message and
# status 1, not a crash.
mkdir "$dir/gone"
total=$((total + 1))
(cd "$dir/gone" && rmdir "$dir/gone" &&
    exec env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$tarnlok" a.txt) >"$dir/out" 2>"$dir/err"
got=$?
if [[ $got != 1 || -s $dir/out ]] || ! grep -q '^tarnlok: The file "a.txt" cannot be found' "$dir/err"; then
    echo "FAIL: tarnlok a.txt in a removed folder: status $got (wanted 1)"
    sed 's/^/  err: /' "$dir/err"
    failures=$((failures + 1))
fi

echo "$((total - failures)) passed, $failures failed"
[[ $failures == 0 ]]
