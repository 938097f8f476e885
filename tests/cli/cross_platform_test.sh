#!/usr/bin/env bash
# Files encrypted by the Linux build decrypt with the Windows build under
# wine, and the other way round, byte for byte: sizes 0 to 17 (no body
# block, a partial one, one and a bit), 1 MiB and 8 bytes either side of
# it (the engine's chunks), and a name with non-ASCII characters.
#   cross_platform_test.sh TARNLOK-CLI TARNLOK-CLI.EXE
# Runs in the wine prefix of WINEPREFIX, whose server is running (see
# tools/wine-ctest.sh).
set -u
linux=$1
windows=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

status=0
fail() {
    echo "FAILED: $*" >&2
    status=1
}

names=()
for size in $(seq 0 17) $((1048576 - 8)) 1048576 $((1048576 + 8)); do names+=("size-$size"); done
names+=('Grüße ñ € 日本')
mkdir "$dir/plain" "$dir/from-linux" "$dir/from-windows"
for name in "${names[@]}"; do
    size=${name#size-}
    [[ $size =~ ^[0-9]+$ ]] || size=4099
    head -c "$size" /dev/urandom >"$dir/plain/$name"
    cp "$dir/plain/$name" "$dir/from-linux/$name"
    cp "$dir/plain/$name" "$dir/from-windows/$name"
done

linux_cli() { "$linux" "$@"; }
windows_cli() { wine "$windows" "$@"; }
# Encrypts (or decrypts) every file of a folder with one run.
run() {  # linux_cli|windows_cli encrypt|decrypt FOLDER SUFFIX
    local program=$1 action=$2 folder=$3 suffix=$4 files=()
    for name in "${names[@]}"; do files+=("$name$suffix"); done
    (cd "$folder" && printf 'Kennwort\n' | $program --password-stdin -q "$action" -- "${files[@]}") ||
        fail "$program $action in $folder: status $?"
}

run linux_cli encrypt "$dir/from-linux" ''
run windows_cli encrypt "$dir/from-windows" ''
run windows_cli decrypt "$dir/from-linux" .tlk
run linux_cli decrypt "$dir/from-windows" .tlk
for name in "${names[@]}"; do
    for from in from-linux from-windows; do
        cmp -s "$dir/plain/$name" "$dir/$from/$name" || fail "$from: \"$name\" differs or is missing"
        [[ ! -e "$dir/$from/$name.tlk" ]] || fail "$from: \"$name.tlk\" is left"
    done
done
exit $status
