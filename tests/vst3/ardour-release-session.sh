#!/usr/bin/env bash
# Opens a session that Ardour saved with release 1.0.3 of both bundles (tests/tools/fixtures/1.0.3/
# ardour-session: a track with the VST 3 module, one with the LV2 plug-in, both at Saturation 40 % in mode
# C) with this build's bundles, and runs a script of checks on it. HOME points at a temporary folder, and
# the session is opened from a copy, so neither the user's settings nor the fixture are touched.
#
#   ardour-release-session.sh <VST 3 bundle> <LV2 bundle> <script> <session folder>
set -euo pipefail

vst3=${1:?usage: ardour-release-session.sh <VST 3 bundle> <LV2 bundle> <script> <session folder>}
lv2=${2:?usage: ardour-release-session.sh <VST 3 bundle> <LV2 bundle> <script> <session folder>}
script=${3:?usage: ardour-release-session.sh <VST 3 bundle> <LV2 bundle> <script> <session folder>}
session=${4:?usage: ardour-release-session.sh <VST 3 bundle> <LV2 bundle> <script> <session folder>}
ardour_lib=/usr/lib/ardour7
for tool in "$ardour_lib/ardour-vst3-scanner" "$ardour_lib/luasession"; do
    if [ ! -x "$tool" ]; then
        echo "ardour-release-session: $tool not found" >&2
        exit 1
    fi
done

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home"
cp -r "$session" "$home/session"
mkdir "$home/lv2"
ln -s "$(realpath "$lv2")" "$home/lv2/Cindermill.lv2"
export LV2_PATH="$home/lv2"
export VST3_PATH
VST3_PATH=$(dirname "$(realpath "$vst3")")
export LD_LIBRARY_PATH=$ardour_lib ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
    ARDOUR_DLL_PATH=$ardour_lib

timeout 90 "$ardour_lib/ardour-vst3-scanner" -f "$vst3" >/dev/null
output=$(timeout 180 "$ardour_lib/luasession" "$script" "$home/session" 2>&1) || true
echo "$output"
grep -q "check passed" <<<"$output"
