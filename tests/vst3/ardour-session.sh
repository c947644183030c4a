#!/usr/bin/env bash
# Runs a real host session around the module: Ardour's Lua session tool (dummy audio backend) loads the
# bundle and runs a script of checks (audio, parameters, save and reload; or presets), which prints a line
# ending in "check passed". HOME points at a temporary folder, so no user settings or caches are touched;
# with a presets folder, its preset files are put where hosts look for the user's presets of Cindermill.
#
#   ardour-session.sh <bundle> <script> [<presets folder>]
set -euo pipefail

bundle=${1:?usage: ardour-session.sh <bundle> <script> [<presets folder>]}
script=${2:?usage: ardour-session.sh <bundle> <script> [<presets folder>]}
presets=${3:-}
ardour_lib=/usr/lib/ardour7
for tool in "$ardour_lib/ardour-vst3-scanner" "$ardour_lib/luasession"; do
    if [ ! -x "$tool" ]; then
        echo "ardour-session: $tool not found" >&2
        exit 1
    fi
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home"
if [ -n "$presets" ]; then
    mkdir -p "$home/.vst3/presets/Marrowline/Cindermill"
    cp "$presets"/*.vstpreset "$home/.vst3/presets/Marrowline/Cindermill/"
fi
export VST3_PATH
VST3_PATH=$(dirname "$(realpath "$bundle")")
export LD_LIBRARY_PATH=$ardour_lib ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
    ARDOUR_DLL_PATH=$ardour_lib

# The session tool finds plug-ins through the scanner's cache.
timeout 90 "$ardour_lib/ardour-vst3-scanner" -f "$bundle" >/dev/null
output=$(timeout 180 "$ardour_lib/luasession" "$script" "$home/session" 2>&1) || true
echo "$output"
grep -q "check passed" <<<"$output"
