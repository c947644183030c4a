#!/usr/bin/env bash
# Renders a short demo through the installed module: a 4-second stereo test signal of plucked-string
# notes, once dry (through the host bypass) and once with "Saturation" at 60 % in mode C, and says where
# the files went.
#
#   bash tools/demo.sh [--install [--yes]] [OUTPUT_FOLDER]
#
# --install first installs Cindermill. With the Debian package of this version in dist/ (written by
# tools/package-release.sh; CINDERMILL_DEB names another), it installs that package with apt-get, which
# adds only the libraries it runs with. Otherwise it builds from source and installs into your home:
# the module into ~/.vst3, the LV2 bundle into ~/.lv2 and the factory presets into
# ~/.vst3/presets/Marrowline/Cindermill (cmake --install ... --component vst3, lv2, presets). Building
# needs compilers and developer packages: the missing ones are named first, and installed only after you
# agree (--yes agrees in advance, for a script). Whatever needs root is said before sudo asks for it.
# OUTPUT_FOLDER defaults to ./demo-output. The build folder is build/release (CINDERMILL_BUILD_DIR
# chooses another); CINDERMILL_MODULE names the module to render with.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${CINDERMILL_BUILD_DIR:-$root/build/release}
version=$(bash "$root/tools/packaging/version.sh")
deb=${CINDERMILL_DEB:-$root/dist/cindermill_${version}_amd64.deb}

install=0
agreed=0
module=""
out=$PWD/demo-output
for argument in "$@"; do
    case $argument in
    --install) install=1 ;;
    --yes) agreed=1 ;;
    -h | --help)
        sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    -*)
        echo "demo: unknown option $argument (--install, --yes, --help)" >&2
        exit 2
        ;;
    *) out=$argument ;;
    esac
done

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
as_root() {
    if [ -n "$sudo" ]; then
        echo "demo: this needs root; sudo may ask for your password"
    fi
    $sudo "$@"
}

# The Debian packages the build needs and this machine lacks, installed only with the user's consent.
install_build_packages() {
    local missing
    missing=$(bash "$root/tools/install-dependencies.sh" --list-missing | tr '\n' ' ')
    [ -n "$missing" ] || return 0
    echo "demo: building Cindermill needs these Debian packages, which are missing here (compilers, CMake"
    echo "      and the development files of the libraries it uses):"
    echo "      $missing"
    if [ $agreed -eq 0 ]; then
        if [ ! -t 0 ]; then
            echo "demo: install them first (bash tools/install-dependencies.sh), or run with --yes" >&2
            exit 1
        fi
        local answer
        read -r -p "demo: install them with apt-get now? [y/N] " answer
        case $answer in
        y | Y | yes) ;;
        *)
            echo "demo: nothing installed" >&2
            exit 1
            ;;
        esac
    fi
    if [ -n "$sudo" ]; then
        echo "demo: installing them needs root; sudo may ask for your password"
    fi
    bash "$root/tools/install-dependencies.sh"
}

build_targets() {
    if [ ! -f "$build/CMakeCache.txt" ]; then
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    fi
    cmake --build "$build" --target "$@" >/dev/null
}

if [ $install -eq 1 ]; then
    if [ -f "$deb" ]; then
        echo "demo: installing the Debian package $deb:"
        echo "      the VST 3 module into /usr/lib/vst3, the LV2 plug-in into /usr/lib/lv2, the tools into"
        echo "      /usr/bin and the factory presets into /usr/share/vst3/presets/Marrowline/Cindermill,"
        echo "      with apt-get, which adds what is missing of the libraries it runs with:"
        echo "      $(dpkg-deb -f "$deb" Depends)"
        as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$(realpath "$deb")"
        module=${CINDERMILL_MODULE:-/usr/lib/vst3/Cindermill.vst3}
    else
        echo "demo: no Debian package at $deb (bash tools/package-release.sh writes it); building from source"
        install_build_packages
        build_targets cindermill-render cindermill_vst3_module cindermill_factory_presets cindermill_lv2_bundle
        echo "demo: installing into your home (no root): Cindermill.vst3 into ~/.vst3, Cindermill.lv2 into"
        echo "      ~/.lv2, the factory presets into ~/.vst3/presets/Marrowline/Cindermill"
        cmake --install "$build" --component vst3 >/dev/null
        cmake --install "$build" --component presets >/dev/null
        cmake --install "$build" --component lv2 >/dev/null
    fi
fi

# The render tool: the build's, else the installed one, else built now.
tool=$build/tools/render/cindermill-render
if [ ! -x "$tool" ]; then
    if command -v cindermill-render >/dev/null; then
        tool=$(command -v cindermill-render)
    else
        install_build_packages
        build_targets cindermill-render
    fi
fi
# The module: the one named (or just installed), else the user's, else the system's.
module=${module:-${CINDERMILL_MODULE:-}}
if [ -z "$module" ]; then
    for candidate in "$HOME/.vst3/Cindermill.vst3" /usr/lib/vst3/Cindermill.vst3; do
        if [ -e "$candidate" ]; then
            module=$candidate
            break
        fi
    done
fi
if [ -z "$module" ] || [ ! -e "$module" ]; then
    echo "demo: no module at ${module:-~/.vst3/Cindermill.vst3 or /usr/lib/vst3/Cindermill.vst3}" >&2
    echo "      install it with: bash tools/demo.sh --install   (or: cmake --install $build --component vst3)" >&2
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
    case $module in
    /usr/*) echo "The factory presets are in /usr/share/vst3/presets/Marrowline/Cindermill/; 'sudo apt remove cindermill' removes it all." ;;
    *)
        echo "The twenty factory presets are in ~/.vst3/presets/Marrowline/Cindermill/ (unless CINDERMILL_PRESET_INSTALL_DIR says otherwise)."
        echo "The LV2 bundle is in ~/.lv2/Cindermill.lv2 (unless CINDERMILL_LV2_INSTALL_DIR says otherwise), with the same presets."
        ;;
    esac
fi
