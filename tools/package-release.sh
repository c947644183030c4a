#!/usr/bin/env bash
# Builds the release files of both systems, from a clean optimised build of each:
#   dist/Cindermill-<version>-linux-x86_64.tar.gz   the bundles for Linux hosts: Cindermill.vst3 (~/.vst3)
#                                                   and Cindermill.lv2 (~/.lv2)
#   dist/Cindermill-<version>-windows-x64.zip       the bundle for Windows hosts (C:\Program Files\Common Files\VST3)
# each with its bundles, the twenty factory presets (Presets/, VST 3 preset files, the same for both
# systems) and a short INSTALL.txt; and the packages that install the same files:
#   dist/cindermill_<version>_amd64.deb             the Debian package (tools/packaging/make-deb.sh)
#   dist/Cindermill-<version>-windows-x64-setup.exe the Windows installer (tools/packaging/make-installer.sh)
#
#   package-release.sh [--linux-build DIR] [--windows-build DIR] [OUTPUT_FOLDER]
#
# --linux-build and --windows-build take existing builds instead (built completely, tests and all), so
# that CI packages exactly what its tests ran on; the binaries are stripped on the way in either case.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
linux_build=""
windows_build=""
out_arg=""
while [ $# -gt 0 ]; do
    case $1 in
    --linux-build) linux_build=$(cd "${2:?--linux-build needs a folder}" && pwd) && shift 2 ;;
    --windows-build) windows_build=$(cd "${2:?--windows-build needs a folder}" && pwd) && shift 2 ;;
    -h | --help)
        sed -n '2,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'
        exit 0
        ;;
    -*)
        echo "package-release: unknown option $1 (--linux-build DIR, --windows-build DIR)" >&2
        exit 2
        ;;
    *) out_arg=$1 && shift ;;
    esac
done
out=$(mkdir -p "${out_arg:-$root/dist}" && cd "${out_arg:-$root/dist}" && pwd)
jobs=${CINDERMILL_JOBS:-6}
version=$(bash "$root/tools/packaging/version.sh")

# build DIR "TARGETS" [CMAKE ARGUMENTS...]
build() {
    local dir=$1 targets=$2
    shift 2
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCINDERMILL_BUILD_TESTS=OFF "$@" >/dev/null
    # shellcheck disable=SC2086
    cmake --build "$dir" -j "$jobs" --target $targets >/dev/null
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

write_install_text() {
    local file=$1 system=$2 folder=$3 package=$4
    cat >"$file" <<TEXT
Cindermill $version for $system (VST 3 effect, Marrowline)

The package $package installs the same files where hosts look
for them and removes them again; this archive is for copying them by hand.

Install: copy the folder Cindermill.vst3 into
    $folder
then let the host rescan its plug-ins and insert Cindermill (category Fx|Distortion) on a mono or
stereo track or bus. To remove it, delete that folder again.
TEXT
}

# A given build must be of this source's version.
check_version() {
    local built
    built=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$1/CMakeCache.txt" 2>/dev/null || true)
    if [ "$built" != "$version" ]; then
        echo "package-release: $1 is a build of version '${built}', not $version" >&2
        exit 1
    fi
}

# Linux: both formats and the tools. The LV2 bundle's data was written by the build.
if [ -z "$linux_build" ]; then
    linux_build=$root/build/release-linux
    # Everything the build makes without its tests: the bundles, the tools, their manual pages, the presets.
    build "$linux_build" all
fi
check_version "$linux_build"
linux="$stage/Cindermill-$version-linux-x86_64"
mkdir -p "$linux"
cp -r "$linux_build/Cindermill.vst3" "$linux_build/Cindermill.lv2" "$linux/"
presets=$linux_build/presets
mkdir "$linux/Presets"
cp "$presets"/*.vstpreset "$linux/Presets/"
strip --strip-unneeded "$linux/Cindermill.vst3/Contents/x86_64-linux/Cindermill.so" \
    "$linux/Cindermill.lv2/cindermill.so" "$linux/Cindermill.lv2/cindermill_ui.so"
write_install_text "$linux/INSTALL.txt" "Linux (x86_64)" "~/.vst3   (for all users: /usr/lib/vst3)" \
    "cindermill_${version}_amd64.deb (Debian 12)"
cat >>"$linux/INSTALL.txt" <<TEXT

The same effect as an LV2 plug-in (with the same editor, sound, settings and factory presets): copy the
folder Cindermill.lv2 into
    ~/.lv2   (for all users: /usr/lib/lv2)
Hosts that load both formats show it twice; use one of them. LV2 is the native format of Ardour, Carla
and jalv; hosts that only load VST 3 need Cindermill.vst3.

The factory presets as VST 3 preset files: copy the files of the folder Presets into
    ~/.vst3/presets/Marrowline/Cindermill
where hosts list the user's presets of Cindermill.
TEXT
tar -C "$stage" -czf "$out/Cindermill-$version-linux-x86_64.tar.gz" "$(basename "$linux")"

# Windows
if [ -z "$windows_build" ]; then
    windows_build=$root/build/release-windows
    build "$windows_build" cindermill_vst3_module -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake"
fi
check_version "$windows_build"
windows="$stage/Cindermill-$version-windows-x64"
mkdir -p "$windows"
cp -r "$windows_build/Cindermill.vst3" "$windows/"
mkdir "$windows/Presets"
cp "$presets"/*.vstpreset "$windows/Presets/"
x86_64-w64-mingw32-strip --strip-unneeded "$windows/Cindermill.vst3/Contents/x86_64-win/Cindermill.vst3"
write_install_text "$windows/INSTALL.txt" "Windows (64-bit)" 'C:\Program Files\Common Files\VST3' \
    "Cindermill-$version-windows-x64-setup.exe"
cat >>"$windows/INSTALL.txt" <<'TEXT'

The factory presets as VST 3 preset files: copy the files of the folder Presets into
    Documents\VST3 Presets\Marrowline\Cindermill   (in your user folder; create the folders)
where hosts list the user's presets of Cindermill.
TEXT
sed -i 's/$/\r/' "$windows/INSTALL.txt"
rm -f "$out/Cindermill-$version-windows-x64.zip"
(cd "$stage" && cmake -E tar cf "$out/Cindermill-$version-windows-x64.zip" --format=zip "$(basename "$windows")")

# The packages, from the same builds.
bash "$root/tools/packaging/make-deb.sh" "$linux_build" "$out" >/dev/null
bash "$root/tools/packaging/make-installer.sh" "$windows_build" "$linux_build" "$out" >/dev/null

echo "$out/Cindermill-$version-linux-x86_64.tar.gz"
echo "$out/Cindermill-$version-windows-x64.zip"
echo "$out/cindermill_${version}_amd64.deb"
echo "$out/Cindermill-$version-windows-x64-setup.exe"
