#!/usr/bin/env bash
# Runs a real host session around the module: Ardour's Lua session tool (dummy audio backend) loads the
# bundle and runs a script of checks (audio, parameters, save and reload; or presets), which prints a line
# ending in "check passed". HOME points at a temporary folder, so no user settings or caches are touched;
# with a presets folder, its preset files are put where hosts look for the user's presets of Cindermill.
#
#   ardour-session.sh <bundle> <script> [<presets folder>]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/ardour.sh"

bundle=${1:?usage: ardour-session.sh <bundle> <script> [<presets folder>]}
script=${2:?usage: ardour-session.sh <bundle> <script> [<presets folder>]}
presets=${3:-}
ardour_require ardour-session ardour-vst3-scanner luasession
ardour_home
if [ -n "$presets" ]; then
    mkdir -p "$home/.vst3/presets/Marrowline/Cindermill"
    cp "$presets"/*.vstpreset "$home/.vst3/presets/Marrowline/Cindermill/"
fi
ardour_environment
ardour_vst3 "$bundle"
ardour_run "check passed" "$script" "$home/session"
