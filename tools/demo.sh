#!/usr/bin/env bash
# Renders a short demo through the installed module (~/.vst3/Cindermill.vst3): a 4-second stereo
# test signal of plucked-string notes, once dry (through the host bypass) and once with
# "Saturation" at 60 % in mode C, and says where the files went.
#
#   bash tools/demo.sh [--install] [OUTPUT_FOLDER]
#
# --install first installs the Debian packages the build needs, builds the module and installs it
# (cmake --install ... --component vst3) with the factory presets (--component presets), and the LV2
# bundle into ~/.lv2/Cindermill.lv2 (--component lv2).
# OUTPUT_FOLDER defaults to ./demo-output. The build folder is build/release (CINDERMILL_BUILD_DIR
# chooses another); the module path can be overridden with CINDERMILL_MODULE.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CINDERMILL_BUILD_DIR:-$root/build/release}
module=${CINDERMILL_MODULE:-$HOME/.vst3/Cindermill.vst3}

install=0
out=$PWD/demo-output
for argument in "$@"; do
    case $argument in
    --install) install=1 ;;
    -h | --help)
        sed -n '2,11p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    -*)
        echo "demo: unknown option $argument" >&2
        exit 2
        ;;
    *) out=$argument ;;
    esac
done

[ $install -eq 1 ] && bash "$root/tools/install-dependencies.sh"

tool=$build/tools/render/cindermill-render
targets=(cindermill-render)
[ $install -eq 1 ] && targets+=(cindermill_vst3_module cindermill_factory_presets cindermill_lv2_bundle)
if [ ! -x "$tool" ] || [ $install -eq 1 ]; then
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
    cmake --build "$build" --target "${targets[@]}" >/dev/null
fi
if [ $install -eq 1 ]; then
    cmake --install "$build" --component vst3 >/dev/null
    # The factory presets where hosts list the user's presets (~/.vst3/presets/Marrowline/Cindermill).
    cmake --install "$build" --component presets >/dev/null
    # The LV2 bundle (plug-in, UI, its data and the factory presets) into ~/.lv2.
    cmake --install "$build" --component lv2 >/dev/null
fi
if [ ! -e "$module" ]; then
    echo "demo: no module at $module" >&2
    echo "      install it with: cmake --install $build --component vst3   (or run: bash tools/demo.sh --install)" >&2
    exit 1
fi

mkdir -p "$out"
render() {
    "$tool" --plugin "$module" --quiet "$@"
}
render --generate pluck --length 4 --rate 48000 --channels 2 --level -3 \
    --save-input "$out/test-signal.wav" --host-bypass --output "$out/dry.wav"
render "$out/test-signal.wav" --output "$out/saturated-mode-c.wav" \
    --set "Saturation=60" --set "Saturation Mode=2"

echo "Cindermill demo, rendered through $module:"
echo "  $out/test-signal.wav        the generated 4-second stereo test signal"
echo "  $out/dry.wav                dry: the signal through the host bypass (identical to it)"
echo "  $out/saturated-mode-c.wav   Saturation 60 %, mode C"
if [ $install -eq 1 ]; then
    echo "The twenty factory presets are in ~/.vst3/presets/Marrowline/Cindermill/ (unless CINDERMILL_PRESET_INSTALL_DIR says otherwise)."
    echo "The LV2 bundle is in ~/.lv2/Cindermill.lv2 (unless CINDERMILL_LV2_INSTALL_DIR says otherwise), with the same presets."
fi
