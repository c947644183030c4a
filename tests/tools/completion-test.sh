#!/usr/bin/env bash
# The bash completion of the tools, run as bash runs it on Tab: options from each tool's --help (with
# --name=value), parameter names for --set from the module, preset names for --preset and --factory, the
# values of choices. Then the manual pages the build made, when it made them: one per tool, each naming
# the tool's --help and --version. Arguments: the render, preset, snapshot and bench tools, the module,
# the folder of the manual pages (may not exist).
set -uo pipefail

render=$1 preset=$2 snapshot=$3 bench=$4 module=$5 man=$6
script="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/tools/completion/cindermill.bash"
# shellcheck source=/dev/null
source "$script"
compopt() { :; }

failures=0
# expect WORD... -- EXPECTED...: completing the last word gives exactly the expected words.
expect() {
    local -a words=() wanted=()
    while [ "$1" != "--" ]; do
        words+=("$1")
        shift
    done
    shift
    wanted=("$@")
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _cindermill
    local got="${COMPREPLY[*]}" expected="${wanted[*]}"
    if [ "$got" != "$expected" ]; then
        echo "FAIL: ${words[*]##*/}: got [$got], expected [$expected]"
        failures=$((failures + 1))
    fi
}

expect "$render" --outp -- --output
expect "$render" --ver -- --version
expect "$render" --save- -- --save-input --save-preset --save-state
expect "$render" -p "$module" --set Satu -- 'Saturation=' 'Saturation\ Mode='
expect "$render" "--plugin=$module" --set=in -- 'In\ Gain='
expect "$render" -p "$module" --set = out -- 'Out\ Gain='
expect "$render" -p "$module" --preset "lows warm" -- 'Lows\ Warm' 'Lows\ Warm\ Touch'
expect "$render" --format f -- flac
expect "$render" --generate=sw -- sweep
expect "$preset" --factory "air s" -- 'Air\ Sizzle' 'Air\ Scorched'
expect "$preset" --to s -- state
expect "$preset" --wr -- --write-factory
expect "$snapshot" -p "$module" --set by -- 'Bypass='
expect "$snapshot" --sc -- --scale
expect "$bench" --rep -- --repetitions
expect "$bench" --q -- --quick
expect "$bench" --comp -- --compare

if [ -d "$man" ]; then
    for tool in cindermill-render cindermill-preset cindermill-snapshot cindermill-bench; do
        page="$man/$tool.1"
        if [ ! -s "$page" ]; then
            echo "FAIL: no manual page $page"
            failures=$((failures + 1))
            continue
        fi
        for part in '.SH NAME' "$tool \\-" '\-\-help' '\-\-version'; do
            if ! grep -qF -- "$part" "$page"; then
                echo "FAIL: $page does not hold $part"
                failures=$((failures + 1))
            fi
        done
    done
fi

if [ $failures -ne 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "completion and manual pages: all cases pass"
