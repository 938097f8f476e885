# bash completion for tarnlok-cli
# Options, then the action (encrypt, decrypt, check or rekey), then files:
# any file when encrypting, Tarnlok files (*.tlk, in any case) and folders
# otherwise.

_tarnlok_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local action= options_ended= i

    if [[ $prev == --password-fd ]]; then
        COMPREPLY=()  # a descriptor number: nothing to offer
        return
    fi

    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --) [[ $options_ended ]] || { options_ended=1; continue; } ;;
            --password-fd) [[ $options_ended ]] || { ((i++)); continue; } ;;
            -*) [[ $options_ended ]] || continue ;;
        esac
        [[ $action ]] || action=${COMP_WORDS[i]}
    done

    if [[ ! $options_ended && $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--password-stdin --password-fd --quiet --verbose --help --version
            -q -v -h -V --' -- "$cur"))
        return
    fi
    if [[ ! $action ]]; then
        COMPREPLY=($(compgen -W 'encrypt decrypt check rekey' -- "$cur"))
        return
    fi

    compopt -o filenames 2>/dev/null
    if [[ $action == @(decrypt|check|rekey) ]]; then
        mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.[tT][lL][kK]' -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}

complete -F _tarnlok_cli tarnlok-cli
