#!/usr/bin/env bash
# tarnlok-cli.exe under wine, used as on Windows: password lines with CR LF
# or LF, names with non-ASCII characters written as UTF-8, a taken X.tlk,
# names that Windows reads as something else, files that another Windows
# program holds open, the settings file under %APPDATA%, two runs at once
# and a killed run's working file, and, on a console (tmux), the prompt
# without echo and Ctrl-C in the middle of a run.
#   wine_cli_test.sh TARNLOK-CLI.EXE HOLD_OPEN.EXE
# Runs in the wine prefix of WINEPREFIX, whose server is running (see
# tools/wine-ctest.sh).
set -u
exe=$1
hold=$2
dir=$(mktemp -d)
socket=tarnlok-wine-$$
cleanup() {
    tmux -L "$socket" kill-server 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir"

status=0
fail() {
    echo "FAILED: $*" >&2
    status=1
}
# Runs tarnlok-cli.exe with standard input from the text $1; its output
# goes to out, its messages to err, its status to $rc.
cli() {
    local input=$1
    shift
    printf "$input" | wine "$exe" "$@" >out 2>err
    rc=$?
}
expect() {  # STATUS WHAT [TEXT-IN-ERR]
    [[ $rc == "$1" ]] || fail "$2: status $rc, expected $1; messages: $(cat err)"
    [[ -z ${3-} ]] || grep -qF -- "$3" err || fail "$2: no \"$3\" in: $(cat err)"
}

# The password line: CR LF and LF alike; a wrong one gives status 2.
head -c 5000 /dev/urandom >plain
cp plain data
cli 'pässwort\r\n' --password-stdin encrypt data
expect 0 "encrypt, CR LF"
cli 'pässwort!\n' --password-stdin decrypt data.tlk
expect 2 "decrypt, wrong password" 'Wrong password for'
cli 'pässwort\n' --password-stdin decrypt data.tlk
expect 0 "decrypt, LF"
cmp -s plain data || fail "the file decrypted is not the one encrypted"

# Names with non-ASCII characters, as UTF-8 in the arguments and in the
# result lines, read through a pipe.
name='Übung ñ € 日本.txt'
cp plain "$name"
cli 'pw\n' --password-stdin encrypt "$name"
expect 0 "encrypt a non-ASCII name"
[[ $(cat out) == "$name encrypted." ]] || fail "result line: $(od -c out | head -3)"
[[ -f "$name.tlk" ]] || fail "no $name.tlk"

# A taken X.tlk, also one that differs in case alone, is refused and both
# files stay as they were.
echo taken >a.txt.tlk
echo taken >B.TXT.tlk
for f in a.txt b.txt; do
    cp plain "$f"
    cli 'pw\n' --password-stdin encrypt "$f"
    expect 3 "encrypt $f beside a taken name" 'already exists'
    cmp -s plain "$f" || fail "$f changed"
done
grep -qF 'names that differ only in case are the same name there' err || fail "case clash not told: $(cat err)"
[[ $(cat a.txt.tlk B.TXT.tlk) == $'taken\ntaken' ]] || fail "a taken name was replaced"

# Names that Windows reads as a device or without their final dot or
# space, and a decrypted name that would end in a dot.
for f in 'CON.txt' 'nul' 'x.' 'y '; do
    cp plain "$f"
    cli 'pw\n' --password-stdin encrypt "$f"
    expect 3 "encrypt \"$f\"" 'its name cannot be used here'
    cmp -s plain "$f" || fail "\"$f\" changed"
done
cp "$name.tlk" z..tlk
cli 'pw\n' --password-stdin decrypt z..tlk
expect 3 "decrypt z..tlk" 'the name it would get, "z.", cannot be used here: it ends in a dot or a space'

# A file that another Windows program writes, or holds so that its name
# cannot be taken away, is refused and left as it was.
for mode in write nodelete; do
    cp plain held
    rm -f stop
    wine "$hold" held $mode stop >held.out 2>&1 &
    for _ in $(seq 100); do
        grep -q held held.out && break
        sleep 0.1
    done
    grep -q held held.out || fail "hold_open $mode: $(cat held.out)"
    cli 'pw\n' --password-stdin encrypt held
    if [[ $mode == write ]]; then
        expect 3 "encrypt a file open for writing" 'another program has it open for writing'
    else
        expect 3 "encrypt a file held open" 'keeps it from being renamed or removed'
    fi
    touch stop
    wait
    cmp -s plain held || fail "the held file changed"
    [[ ! -e held.tlk ]] || fail "held.tlk was made"
done

# The settings file under %APPDATA%: its pass phrase stands for an empty
# password.
appdata=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' | tr -d '\r')")
mkdir -p "$appdata/tarnlok"
printf '[Engine]\r\nEmptyPasswordPassPhrase = Sesam\r\n' >"$appdata/tarnlok/tarnlok.conf"
cp plain phrase
cli '\n' --password-stdin encrypt phrase
rm -f "$appdata/tarnlok/tarnlok.conf"
expect 0 "encrypt with the empty password"
cli 'Sesam\n' --password-stdin decrypt phrase.tlk
expect 0 "decrypt with the settings' pass phrase"
cmp -s plain phrase || fail "the file decrypted with the pass phrase is not the one encrypted"

# Two runs at once on one file: the second is refused and leaves the first
# one's working file alone. Once the first is killed, its working file is
# dead, and the next run in the folder clears it; the file is as it was.
mkdir runs
truncate -s 300M runs/big
cp plain runs/small
printf 'pw\n' | wine "$exe" --password-stdin -q encrypt runs/big >/dev/null 2>&1 &
first=$!
working=
for _ in $(seq 300); do
    working=$(ls -A runs | grep -v -x -e big -e small)
    [[ -n $working ]] && break
    sleep 0.1
done
[[ -n $working ]] || fail "the first run made no working file"
cli 'pw\n' --password-stdin encrypt runs/big
expect 3 "a second run on the same file" 'another run of Tarnlok is working on it'
[[ -e runs/$working ]] || fail "the second run removed the first one's working file"
kill -KILL $first
wait $first 2>/dev/null
[[ -e runs/$working ]] || fail "the killed run left no working file, or a run cleared it: $(ls -A runs)"
cli 'pw\n' --password-stdin encrypt runs/small
expect 0 "a run after a killed one"
[[ $(ls -A runs) == $'big\nsmall.tlk' ]] || fail "left after the killed run: $(ls -A runs)"
[[ $(stat -c %s runs/big) == 314572800 && -z $(tr -d '\0' <runs/big | head -c 1) ]] || fail "big changed"

# On a console (one tmux session after the other): Ctrl-C at the password
# prompt; the password typed without echo, then Ctrl-C in the middle of the
# run, which leaves the file as it was and no working file.
session=0
console() {  # COMMAND: starts it in a session of its own, which keys then go to
    session=$((session + 1))
    tmux -L "$socket" new-session -d -s "$session" -x 150 -y 20 -c "$dir" "$1; echo \"status \$?\"; sleep 600"
}
keys() { tmux -L "$socket" send-keys -t "$session" "$@"; }
screen() { tmux -L "$socket" capture-pane -p -t "$session"; }
waitfor() {  # TEXT
    for _ in $(seq 300); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the console never showed \"$1\": $(screen)"
    return 1
}
console "wine '$exe' encrypt plain"
waitfor 'Password:'
keys 'Gehe'
keys C-c
waitfor 'status '
screen | grep -qF 'status 130' || fail "Ctrl-C at the prompt: $(screen)"
screen | grep -qF 'Stopped by Ctrl-C; no file was changed.' || fail "Ctrl-C message at the prompt: $(screen)"

truncate -s 300M big
before=$(md5sum <big)
console "wine '$exe' encrypt big"
waitfor 'Password:'
keys 'Geheim' Enter
waitfor 'Repeat the password:'
keys 'Geheim' Enter
waitfor 'File 1 of 1'
screen | grep -q Geheim && fail "the password was echoed: $(screen)"
keys C-c
waitfor 'status '
screen | grep -qF 'status 130' || fail "Ctrl-C: $(screen)"
screen | grep -qF 'Stopped by Ctrl-C. File "' || fail "Ctrl-C message: $(screen)"
[[ $(md5sum <big) == "$before" ]] || fail "the file changed at Ctrl-C"
left=$(ls -A | grep -v -x -e big -e runs -e plain -e out -e err -e held -e held.out -e stop -e data -e phrase \
    -e "$name.tlk" -e a.txt -e a.txt.tlk -e b.txt -e B.TXT.tlk -e CON.txt -e nul -e x. -e 'y ' -e z..tlk)
[[ -z $left ]] || fail "left after Ctrl-C: $left"

exit $status
