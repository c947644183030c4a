# Sourced by the drivers that run a script of checks in Ardour's Lua session tool (dummy audio backend).
# It gives them one way to find the host's tools, to keep HOME in a temporary folder (no user settings or
# caches are touched), to show the host only our bundles, and to run a script; the scripts load the Lua
# helper beside this file through CINDERMILL_ARDOUR_LUA.
#
#   source tests/support/ardour.sh
#   ardour_require NAME TOOL...      exit unless each tool of the host is there (NAME starts the message)
#   ardour_home                      HOME in a temporary folder ($home), removed at exit (or give HOME
#                                    a folder of your own)
#   ardour_environment               the host's library and data folders, and the Lua helper
#   ardour_lv2 BUNDLE                LV2_PATH holding only this bundle
#   ardour_vst3 BUNDLE               VST3_PATH holding the bundle's folder, and the scanner's cache of it
#   ardour_run PASSED SCRIPT ARG...  runs SCRIPT with ARG...; prints what it says ($output) and fails
#                                    unless it says PASSED

ardour_lib=/usr/lib/ardour7
ardour_helper_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

ardour_require() {
    local name=$1 tool
    shift
    for tool in "$@"; do
        if [ ! -x "$ardour_lib/$tool" ]; then
            echo "$name: $ardour_lib/$tool not found" >&2
            exit 1
        fi
    done
}

ardour_home() {
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    export HOME="$home"
}

ardour_environment() {
    export LD_LIBRARY_PATH=$ardour_lib ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
        ARDOUR_DLL_PATH=$ardour_lib
    export CINDERMILL_ARDOUR_LUA="$ardour_helper_dir/ardour.lua"
}

# lilv reads every entry of LV2_PATH as a bundle, so the folder holds only ours.
ardour_lv2() {
    mkdir "$HOME/lv2"
    ln -s "$(realpath "$1")" "$HOME/lv2/Cindermill.lv2"
    export LV2_PATH="$HOME/lv2"
}

# The session tool finds VST 3 plug-ins through the scanner's cache.
ardour_vst3() {
    export VST3_PATH
    VST3_PATH=$(dirname "$(realpath "$1")")
    timeout 90 "$ardour_lib/ardour-vst3-scanner" -f "$1" >/dev/null
}

ardour_run() {
    local passed=$1
    shift
    output=$(timeout 180 "$ardour_lib/luasession" "$@" 2>&1) || true
    echo "$output"
    grep -q "$passed" <<<"$output"
}
