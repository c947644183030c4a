#!/usr/bin/env bash
# Runs a real host session around the module: Ardour's Lua session tool (dummy audio backend) loads the
# bundle, plays audio through it, changes its parameters, and saves and reloads the session.
# HOME points at a temporary folder, so no user settings or caches are touched.
set -euo pipefail

bundle=${1:?usage: ardour-session.sh <bundle> <script>}
script=${2:?usage: ardour-session.sh <bundle> <script>}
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
export VST3_PATH
VST3_PATH=$(dirname "$(realpath "$bundle")")
export LD_LIBRARY_PATH=$ardour_lib ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
    ARDOUR_DLL_PATH=$ardour_lib

# The session tool finds plug-ins through the scanner's cache.
timeout 90 "$ardour_lib/ardour-vst3-scanner" -f "$bundle" >/dev/null
output=$(timeout 180 "$ardour_lib/luasession" "$script" "$home/session" 2>&1) || true
echo "$output"
grep -q "session check passed" <<<"$output"
