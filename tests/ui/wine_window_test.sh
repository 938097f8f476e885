#!/usr/bin/env bash
# tarnlok.exe under wine on a virtual X display, driven as a user drives it
# (the keyboard, taskkill):
# - started with a file, the password typed twice: the file is encrypted,
#   and the Linux tarnlok-cli decrypts it to the same bytes;
# - started with a file that the Linux tarnlok-cli encrypted, the password
#   typed once: the file is decrypted to the same bytes;
# - after each run taskkill (a WM_CLOSE from outside) ends the program with
#   status 143, as SIGTERM does on Linux, the result window still open;
# - taskkill during the run of a large file: status 143, the file as it
#   was, and nothing else left in its folder.
#   wine_window_test.sh TARNLOK.EXE TARNLOK-CLI [SCREENSHOT-FOLDER]
# With a folder, the windows' pictures are saved there (main-window.png,
# password-page.png, result-window.png). Runs in the wine prefix of
# WINEPREFIX, whose server is running (see tools/wine-ctest.sh).
set -u
exe=$1
linux=$2
shots=${3:-}
dir=$(mktemp -d)
xvfb=
cleanup() {
    wine taskkill /F /IM tarnlok.exe >/dev/null 2>&1
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT

status=0
fail() {
    echo "FAILED: $*" >&2
    status=1
}

# Waits up to 60 s for a condition given as a command.
wait_for() {
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
# The display of the wine session that tools/wine-ctest.sh started, or else
# one of the test's own (a session started here then takes it).
if [[ -n ${TARNLOK_WINE_DISPLAY:-} ]]; then
    echo "${TARNLOK_WINE_DISPLAY#:}" >"$dir/display"
else
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>/dev/null </dev/null &
    xvfb=$!
    wait_for test -s "$dir/display"
fi
[[ -s $dir/display ]] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -1 "$dir/display")
# The program draws on that display through Qt's windows platform, whatever
# platform the other tests are given (tools/test.sh sets the headless one).
unset QT_QPA_PLATFORM

windows() { xdotool search --onlyvisible --name '^Tarnlok$' 2>/dev/null; }
window_count() { [[ $(windows | wc -l) -ge $1 ]]; }

# Starts tarnlok.exe with a file, waits for its window and puts the pointer
# on it: without a window manager, keys go to the window under the pointer.
start() {  # FILE
    wine "$exe" "$(winepath -w "$1")" >"$dir/output" 2>&1 &
    program=$!
    if ! wait_for window_count 1; then
        fail "no window for $1; the program said:"
        sed 's/^/    /' "$dir/output" >&2
        wine taskkill /F /IM tarnlok.exe >/dev/null 2>&1
        return 1
    fi
    sleep 1
    local w geometry
    w=$(windows | head -1)
    eval "$(xdotool getwindowgeometry --shell "$w")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
}
type_password() {
    xdotool type --delay 30 "$1"
    xdotool key Return
    sleep 1
}
# The picture of the newest window, when pictures are asked for.
picture() {  # NAME
    [[ -n $shots ]] || return 0
    local w
    w=$(windows | tail -1)
    eval "$(xdotool getwindowgeometry --shell "$w")"
    mkdir -p "$shots"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots/$1.png"
}
# Ends the program with taskkill and checks that it ended by SIGTERM's
# status.
end_program() {  # WHAT
    wine taskkill /IM tarnlok.exe >/dev/null 2>&1
    local ended=
    for _ in $(seq 300); do
        kill -0 "$program" 2>/dev/null || { ended=1; break; }
        sleep 0.1
    done
    [[ -n $ended ]] || { fail "$1: the program did not end after taskkill"; return; }
    wait "$program"
    local got=$?
    [[ $got -eq 143 ]] || fail "$1: taskkill ended the program with status $got, not 143"
}

# Encrypting, the password typed twice; the Linux build decrypts the result.
mkdir "$dir/a"
head -c 100003 /dev/urandom >"$dir/plain"
cp "$dir/plain" "$dir/a/report.txt"
if start "$dir/a/report.txt"; then
    picture password-page
    type_password Kennwort
    type_password Kennwort
    wait_for test -e "$dir/a/report.txt.tlk" -a ! -e "$dir/a/report.txt" || fail "report.txt was not encrypted"
    wait_for window_count 2 || fail "no result window after encrypting"
    sleep 1
    picture result-window
    end_program "after encrypting"
    printf 'Kennwort\n' | "$linux" --password-stdin -q decrypt "$dir/a/report.txt.tlk" ||
        fail "the Linux tarnlok-cli did not decrypt report.txt.tlk"
    cmp -s "$dir/plain" "$dir/a/report.txt" || fail "report.txt differs after the round trip"
fi

# Decrypting a file of the Linux build, the password typed once.
mkdir "$dir/b"
cp "$dir/plain" "$dir/b/letter"
printf 'Kennwort\n' | "$linux" --password-stdin -q encrypt "$dir/b/letter" || fail "the Linux tarnlok-cli did not encrypt"
if start "$dir/b/letter.tlk"; then
    type_password Kennwort
    wait_for test -e "$dir/b/letter" -a ! -e "$dir/b/letter.tlk" || fail "letter.tlk was not decrypted"
    wait_for window_count 2 || fail "no result window after decrypting"
    end_program "after decrypting"
    cmp -s "$dir/plain" "$dir/b/letter" || fail "letter differs after the round trip"
fi

# taskkill during a run: the file stays as it was, nothing else is left.
mkdir "$dir/c"
truncate -s 512M "$dir/c/big"
if start "$dir/c/big"; then
    type_password Kennwort
    type_password Kennwort
    # The run goes on while its working file is there.
    wait_for test -e "$dir/c/.big.tlk.tarnlok-new" || fail "no run began for big"
    end_program "during a run"
    listing=$(ls -A "$dir/c")
    [[ $listing == big ]] || fail "after taskkill during a run the folder holds: $listing"
    [[ $(stat -c %s "$dir/c/big") -eq $((512 << 20)) ]] && cmp -s -n $((512 << 20)) "$dir/c/big" /dev/zero ||
        fail "big changed although its run was stopped"
fi

# The start page.
if [[ -n $shots ]]; then
    wine "$exe" >"$dir/output" 2>&1 &
    program=$!
    wait_for window_count 1 && sleep 1 && picture main-window
    end_program "at the start page"
fi
exit $status
