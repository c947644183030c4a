# Bash completion for the Cindermill tools: cindermill-render, cindermill-preset, cindermill-snapshot and
# cindermill-bench. Options come from each tool's own --help, parameter names (--set) and preset names
# (--preset, --factory) from the tools themselves, so the completion follows what the installed tools
# take; the values of choices and file names are completed too. Installed once per tool under
# share/bash-completion/completions, where bash-completion loads it on the first Tab.

# The options a tool's --help lists: every --long word on its option lines, and their short forms.
_cindermill_options() {
    "$1" --help 2>/dev/null |
        grep -E '^ {2,}(-|INPUT)' |
        grep -oE -- '(^|[ ,])--?[A-Za-z][-A-Za-z0-9]*' |
        tr -d ' ,' |
        sort -u
}

# The module a command line names (--plugin PATH, -p PATH, --plugin=PATH, -pPATH), as arguments to pass on.
_cindermill_plugin_arguments() {
    local i word
    for ((i = 1; i < ${#COMP_WORDS[@]} - 1; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
        --plugin | -p) printf '%s\n' --plugin "${COMP_WORDS[i + 1]}" ;;
        --plugin=*) printf '%s\n' --plugin "${word#--plugin=}" ;;
        -p?*) printf '%s\n' --plugin "${word#-p}" ;;
        esac
    done
}

# The render tool beside the one being completed (the snapshot tool takes the same settings).
_cindermill_render_tool() {
    local tool folder
    tool=$(command -v -- "$1" 2>/dev/null) || tool=$1
    folder=${tool%/*}
    if [[ $tool == */* && -x $folder/cindermill-render ]]; then
        printf '%s\n' "$folder/cindermill-render"
    elif [[ $tool == */* && -x $folder/../render/cindermill-render ]]; then
        printf '%s\n' "$folder/../render/cindermill-render"
    else
        printf '%s\n' cindermill-render
    fi
}

# The parameter titles of the module, from the render tool's --list (the title is the second column).
_cindermill_parameters() {
    local render
    local -a plugin
    render=$(_cindermill_render_tool "$1")
    mapfile -t plugin < <(_cindermill_plugin_arguments)
    "$render" "${plugin[@]}" --list 2>/dev/null |
        awk '/^Parameters /{inside = 1; getline; next}
             inside && /^  / {split($0, field, /  +/); if (!seen[field[3]]++) print field[3]; next}
             {inside = 0}'
}

# The preset files of the module the render tool finds (its --list names them).
_cindermill_preset_files() {
    local -a plugin
    mapfile -t plugin < <(_cindermill_plugin_arguments)
    "$1" "${plugin[@]}" --list 2>/dev/null |
        awk '/^Preset files /{inside = 1; next} inside && /^  / {sub(/^  /, ""); print; next} {inside = 0}'
}

# Sets COMPREPLY to the words (one per line) that begin with cur, blanks escaped for the shell.
_cindermill_reply() {
    local words=$1 cur=$2 word
    COMPREPLY=()
    while IFS= read -r word; do
        [[ -n $word && ${word,,} == "${cur,,}"* ]] && COMPREPLY+=("$(printf '%q' "$word")")
    done <<<"$words"
}

_cindermill() {
    local tool=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]} prev=""
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # --name=value is completed as --name value.
    if [[ $cur == --*=* ]]; then
        prev=${cur%%=*}
        cur=${cur#*=}
    elif [[ $prev == "=" && $COMP_CWORD -gt 1 ]]; then
        # bash splits at '=' by default (COMP_WORDBREAKS): "--set" "=" "Sat".
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == "=" ]]; then
        cur=""
    fi
    case $prev in
    -s | --set)
        if [[ $cur == *=* ]]; then
            COMPREPLY=()
            return
        fi
        # Unquote what was typed so far ("Saturation\ M" -> "Saturation M").
        local typed=${cur//\\/}
        typed=${typed#[\"\']}
        _cindermill_reply "$(_cindermill_parameters "$tool")" "$typed"
        local i
        for i in "${!COMPREPLY[@]}"; do
            COMPREPLY[i]+="="
        done
        compopt -o nospace 2>/dev/null
        return
        ;;
    --preset)
        local typed=${cur//\\/}
        _cindermill_reply "$(_cindermill_preset_files "$tool")" "${typed#[\"\']}"
        return
        ;;
    --factory)
        local typed=${cur//\\/}
        _cindermill_reply "$("$tool" --list 2>/dev/null)" "${typed#[\"\']}"
        return
        ;;
    --format) _cindermill_reply $'wav\nflac\naiff' "$cur"; return ;;
    --encoding) _cindermill_reply $'pcm16\npcm24\npcm32\nfloat\ndouble' "$cur"; return ;;
    -g | --generate) _cindermill_reply $'sine\nnoise\nsweep\nimpulse\npluck' "$cur"; return ;;
    --to) _cindermill_reply $'vstpreset\nstate\ntext' "$cur"; return ;;
    --precision) _cindermill_reply $'32\n64' "$cur"; return ;;
    --channels) _cindermill_reply $'1\n2' "$cur"; return ;;
    --write-factory)
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
        ;;
    -o | --output | -i | --input | -p | --plugin | --save-input | --load-state | --save-state | \
        --save-preset | --json | --compare)
        # --compare also takes an LV2 plug-in's URI, which is typed.
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    -b | --block-size | -j | --jobs | --length | --frames | --rate | --level | --frequency | --sweep-from | \
        --sweep-to | --impulse-at | --seed | --scale | --levels | --name | --repetitions | --seconds | --saturation | \
        --modes | --precisions | --rates | --blocks | --oversampling | --latency)
        # A number or a name of the user's own.
        COMPREPLY=()
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        _cindermill_reply "$(_cindermill_options "$tool")" "$cur"
        return
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -F _cindermill cindermill-render cindermill-preset cindermill-snapshot cindermill-bench
