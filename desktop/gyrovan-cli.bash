# bash completion for gyrovan-cli. The commands, the options and what each
# takes are read from the program's own --help, so they follow the program;
# --port offers the devices `gyrovan-cli list` finds and COM1 to COM4; a
# DIR is completed with folders, a FILE, SETTINGS or IMAGE with file names.

# The usage text of the program being completed, one section at a time:
# _gyrovan_cli_section TEXT "Commands" prints the lines under "Commands:".
_gyrovan_cli_section()
{
    local line in=0
    while IFS= read -r line; do
        if [[ $line == "$2:" ]]; then
            in=1
        elif [[ $in == 1 && -n $line && $line != " "* ]]; then
            break
        elif [[ $in == 1 ]]; then
            printf '%s\n' "$line"
        fi
    done <<<"$1"
}

# What the value named NAME (DEVICE, DIR, FILE, SECONDS..., or a word to
# type as it is) completes with.
_gyrovan_cli_value()
{
    local program=$1 name=$2 cur=$3 line field
    case $name in
        DEVICE)
            local -a ports=(COM1 COM2 COM3 COM4)
            # the device path and its stable names; not the description
            while IFS= read -r line; do
                local -a fields
                IFS=$'\t' read -r -a fields <<<"$line"
                for field in "${fields[@]}"; do
                    [[ $field == /* ]] && ports+=("$field")
                done
            done < <("$program" list 2>/dev/null)
            mapfile -t COMPREPLY < <(compgen -W "${ports[*]}" -- "$cur")
            ;;
        DIR)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            ;;
        *FILE | SETTINGS | IMAGE)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            ;;
        [a-z]*)
            # a value written as it is typed (--progress json)
            mapfile -t COMPREPLY < <(compgen -W "$name" -- "$cur")
            ;;
    esac
}

_gyrovan_cli()
{
    local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    local help
    help=$("$program" --help 2>/dev/null) || return 0
    local commands options
    commands=$(_gyrovan_cli_section "$help" Commands)
    options=$(_gyrovan_cli_section "$help" Options)

    # The option before the word, and the word as its value: "--port DEV",
    # or "--port=DEV", which bash splits at the "=".
    local i=$COMP_CWORD prev=""
    if ((i >= 2)) && [[ ${COMP_WORDS[i - 1]} == "=" ]]; then
        prev=${COMP_WORDS[i - 2]}
    elif [[ $cur == "=" ]] && ((i >= 1)); then
        prev=${COMP_WORDS[i - 1]}
        cur=""
    elif ((i >= 1)); then
        prev=${COMP_WORDS[i - 1]}
    fi

    # The command word: the first word that is neither an option nor an
    # option's value.
    local command="" at=0 w word
    for ((w = 1; w < COMP_CWORD; w++)); do
        word=${COMP_WORDS[w]}
        if [[ $word == -* ]]; then
            # its value follows, after an "=" or as the next word
            if grep -qE -- "^ *$word [^ ]" <<<"$options"; then
                [[ ${COMP_WORDS[w + 1]:-} == "=" ]] && ((w++))
                ((w++))
            fi
            continue
        fi
        command=$word
        at=$w
        break
    done

    # The value of an option that takes one.
    local value
    if [[ $prev == -* ]]; then
        value=$(grep -oE -- "(^|[ ,[])$prev [^] ]+" <<<"$options"$'\n'"$commands" | head -n 1)
        if [[ -n $value ]]; then
            _gyrovan_cli_value "$program" "${value##* }" "$cur"
            return 0
        fi
    fi

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$(grep -oE -- '--[a-z][a-z-]*' <<<"$options")" \
                -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "$(sed -n 's/^  \([a-z][a-z-]*\).*/\1/p' \
                <<<"$commands")" -- "$cur")
        fi
        return 0
    fi

    # A command's own arguments: its usage line names them.
    local usage
    usage=$(grep -E -- "^  $command( |$)" <<<"$commands" | head -n 1)
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(grep -oE -- '--[a-z][a-z-]*' <<<"$usage")" \
            -- "$cur")
        return 0
    fi
    # the position among the arguments, not counting the command's options
    local n=0
    for ((w = at + 1; w < COMP_CWORD; w++)); do
        word=${COMP_WORDS[w]}
        if [[ $word == -* ]]; then
            grep -qE -- "$word [A-Z]" <<<"$usage" && ((w++))
            continue
        fi
        ((n++))
    done
    local -a names
    read -r -a names <<<"$(sed -e 's/\[[^]]*\]//g' -e 's/ \{3,\}.*//' <<<"${usage#  $command}")"
    local name=${names[n]:-}
    # a repeated last argument (LINE...)
    if [[ -z $name && ${#names[@]} -gt 0 && ${names[-1]} == *... ]]; then
        name=${names[-1]}
    fi
    _gyrovan_cli_value "$program" "${name%...}" "$cur"
    return 0
}

complete -F _gyrovan_cli gyrovan-cli
