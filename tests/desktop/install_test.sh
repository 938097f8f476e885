#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR and checks the tree as a
# desktop would read it: the desktop entry and the AppStream data pass their
# validators, the Tarnlok file type is found through a MIME database built
# from the installed package, the manual pages format without warnings, and
# every file that the entry and the file type name is there.
#
#   install_test.sh BUILD_DIR      exits 77 (skipped) when a tool is missing
set -u
build=$1

for tool in desktop-file-validate appstreamcli update-mime-database xdg-mime mimetype man gzip; do
    command -v "$tool" >/dev/null || { echo "SKIPPED: $tool is not installed (tools/install-deps.sh installs it)"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
usr=$root/usr
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" || { cat "$work/install.log"; exit 1; }

passed=0 failed=0
check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@" >"$work/out" 2>&1; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: $what"
        sed 's/^/  /' "$work/out"
    fi
}

# The files themselves.
entry=$(find "$usr/share/applications" -name '*.desktop')
metainfo=$(find "$usr/share/metainfo" -name '*.metainfo.xml')
id=$(basename "$entry" .desktop)
expect_files_in() {  # expect_files_in ROOT FILE...
    local root=$1 missing=0 f
    shift
    for f in "$@"; do [[ -f $root/$f ]] || { echo "missing: $root/$f"; missing=1; }; done
    return $missing
}
expect_files() { expect_files_in "$usr" "$@"; }
icons=()
for size in 16 24 32 48 64 128 256; do
    icons+=("share/icons/hicolor/${size}x${size}/apps/$id.png"
            "share/icons/hicolor/${size}x${size}/mimetypes/application-x-tarnlok.png")
done
check "installed files" expect_files bin/tarnlok bin/tarnlok-cli \
    "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" share/mime/packages/tarnlok.xml \
    "share/icons/hicolor/scalable/apps/$id.svg" share/icons/hicolor/scalable/mimetypes/application-x-tarnlok.svg \
    "${icons[@]}" share/man/man1/tarnlok.1.gz share/man/man1/tarnlok-cli.1.gz \
    share/bash-completion/completions/tarnlok-cli share/zsh/vendor-completions/_tarnlok-cli \
    share/doc/tarnlok/copyright share/doc/tarnlok/changelog.gz

# The entry starts the program with the files, names the icon and type, and
# the window class by which a dock knows the window as the entry's.
entry_names() {
    grep -qx 'Exec=tarnlok %F' "$entry" && grep -qx "Icon=$id" "$entry" &&
        grep -qx 'MimeType=application/x-tarnlok;' "$entry" && grep -qx 'StartupWMClass=tarnlok' "$entry"
}
check "desktop entry: Exec, Icon, MimeType and StartupWMClass" entry_names

# Under another prefix the zsh completion goes where that prefix's zsh looks.
zsh_elsewhere() {
    DESTDIR=$work/local cmake --install "$build" --prefix /usr/local >/dev/null &&
        expect_files_in "$work/local/usr/local" share/zsh/site-functions/_tarnlok-cli &&
        [[ ! -e $work/local/usr/local/share/zsh/vendor-completions ]]
}
check "zsh completion under /usr/local" zsh_elsewhere
check "desktop-file-validate" desktop-file-validate "$entry"
check "appstreamcli validate" appstreamcli validate --no-net "$metainfo"

# The file type through a database built from the installed package alone;
# a name in capitals falls back to the lower-case glob, as shared-mime-info
# does for every glob that is not marked case-sensitive.
check "update-mime-database" update-mime-database "$usr/share/mime"
printf 'contents%.0s' {1..8} >"$work/x.tlk"
cp "$work/x.tlk" "$work/X.TLK"
cp "$work/x.tlk" "$work/x.txt"
filetype() {  # filetype FILE WANTED
    local got
    got=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
          XDG_DATA_HOME="$work/nothing" XDG_DATA_DIRS="$usr/share" xdg-mime query filetype "$1")
    [[ $got == "$2" ]] || { echo "$1: $got, wanted $2"; return 1; }
}
check "x.tlk is a Tarnlok file" filetype "$work/x.tlk" application/x-tarnlok
check "X.TLK is a Tarnlok file" filetype "$work/X.TLK" application/x-tarnlok
check "x.txt is not" filetype "$work/x.txt" text/plain

# The manual pages, as man reads them once installed.
lint_man() {
    local warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)
    [[ -z $warnings ]] || { echo "$warnings"; return 1; }
}
check "man tarnlok" lint_man "$usr/share/man/man1/tarnlok.1.gz"
check "man tarnlok-cli" lint_man "$usr/share/man/man1/tarnlok-cli.1.gz"

echo "$passed passed, $failed failed"
[[ $failed == 0 ]]
