#!/usr/bin/env bash
# Opens a session that Ardour saved with release 1.0.3 of both bundles (tests/tools/fixtures/1.0.3/
# ardour-session: a track with the VST 3 module, one with the LV2 plug-in, both at Saturation 40 % in mode
# C) with this build's bundles, and runs a script of checks on it. HOME points at a temporary folder, and
# the session is opened from a copy, so neither the user's settings nor the fixture are touched.
#
#   ardour-release-session.sh <VST 3 bundle> <LV2 bundle> <script> <session folder>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/ardour.sh"

vst3=${1:?usage: ardour-release-session.sh <VST 3 bundle> <LV2 bundle> <script> <session folder>}
lv2=${2:?usage: ardour-release-session.sh <VST 3 bundle> <LV2 bundle> <script> <session folder>}
script=${3:?usage: ardour-release-session.sh <VST 3 bundle> <LV2 bundle> <script> <session folder>}
session=${4:?usage: ardour-release-session.sh <VST 3 bundle> <LV2 bundle> <script> <session folder>}
ardour_require ardour-release-session ardour-vst3-scanner luasession
ardour_home
cp -r "$session" "$home/session"
ardour_lv2 "$lv2"
ardour_environment
ardour_vst3 "$vst3"
ardour_run "check passed" "$script" "$home/session"
