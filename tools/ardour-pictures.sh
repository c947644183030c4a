#!/usr/bin/env bash
# Takes the manual's pictures of the editor in Ardour's plug-in window (docs/editor-in-ardour.png,
# docs/editor-in-ardour-2x.png and docs/editor-in-ardour-lv2.png) from a Linux build: Ardour 7's interface
# runs on a private virtual X server and opens a fresh session holding a track with Cindermill (the VST 3
# module, and separately the LV2 plug-in) with its plug-in window open and the dummy audio backend's sine
# playing through it; the picture is that window.
#
#   tools/ardour-pictures.sh [--build DIR] [--out DIR]
#
# --build: the build folder holding Cindermill.vst3, Cindermill.lv2 and the test programs (default
# build/release, built with `cmake --build build/release`); --out: where the pictures go (default docs).
# Needs what the host tests need (tools/install-dependencies.sh --tests installs it: Ardour 7 and Xvfb).
# The settings shown are set below; the manual's captions name them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/release"
out="$root/docs"
while [ $# -gt 0 ]; do
    case $1 in
    --build) build=$(realpath "${2:?}"); shift 2 ;;
    --out) out=$(realpath "${2:?}"); shift 2 ;;
    -h | --help)
        sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
        exit 0
        ;;
    *)
        echo "ardour-pictures: unknown option $1 (--build DIR, --out DIR)" >&2
        exit 2
        ;;
    esac
done

grab="$build/tests/x11/cindermill-window-grab"
for needed in "$build/Cindermill.vst3" "$build/Cindermill.lv2" "$grab"; do
    if [ ! -e "$needed" ]; then
        echo "ardour-pictures: $needed not found: build first (cmake --build $build)" >&2
        exit 1
    fi
done
mkdir -p "$out"

picture() {
    local file=$1
    shift
    echo "ardour-pictures: $file"
    bash "$root/tests/x11/ardour-gui.sh" --grab "$grab" --host-out "$out/$file" "$@"
}

# The dummy backend's sine plays through the track, so the meters and the curve's level show.
vst3_settings=(--set "In Gain=3.5" --set "Saturation=45" --set "Saturation Mode=2" --set "Mix=80" --set "Out Gain=-6")
picture editor-in-ardour.png --format vst3 --bundle "$build/Cindermill.vst3" --signal "${vst3_settings[@]}"
picture editor-in-ardour-2x.png --format vst3 --bundle "$build/Cindermill.vst3" --signal --dpi 192 \
    "${vst3_settings[@]}"
picture editor-in-ardour-lv2.png --format lv2 --bundle "$build/Cindermill.lv2" --signal \
    --set "Saturation=60" --set "Saturation Mode=1" --set "Auto Gain=1"
