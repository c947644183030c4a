#!/usr/bin/env bash
# Builds the release archives of both systems from a clean optimised build of each:
#   dist/Cindermill-<version>-linux-x86_64.tar.gz   the bundle for Linux hosts (~/.vst3)
#   dist/Cindermill-<version>-windows-x64.zip       the bundle for Windows hosts (C:\Program Files\Common Files\VST3)
# each with the bundle and a short INSTALL.txt. Usage: package-release.sh [OUTPUT_FOLDER]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$(mkdir -p "${1:-$root/dist}" && cd "${1:-$root/dist}" && pwd)
jobs=${CINDERMILL_JOBS:-6}
version=$(sed -n 's/^project(Cindermill VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

build() {
    local dir=$1
    shift
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCINDERMILL_BUILD_TESTS=OFF "$@" >/dev/null
    cmake --build "$dir" -j "$jobs" --target cindermill_vst3_module >/dev/null
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

write_install_text() {
    local file=$1 system=$2 folder=$3
    cat >"$file" <<TEXT
Cindermill $version for $system (VST 3 effect, Marrowline)

Install: copy the folder Cindermill.vst3 into
    $folder
then let the host rescan its plug-ins and insert Cindermill (category Fx|Distortion) on a mono or
stereo track or bus. To remove it, delete that folder again.
TEXT
}

# Linux
build "$root/build/release-linux"
linux="$stage/Cindermill-$version-linux-x86_64"
mkdir -p "$linux"
cp -r "$root/build/release-linux/Cindermill.vst3" "$linux/"
strip --strip-unneeded "$linux/Cindermill.vst3/Contents/x86_64-linux/Cindermill.so"
write_install_text "$linux/INSTALL.txt" "Linux (x86_64)" "~/.vst3   (for all users: /usr/lib/vst3)"
tar -C "$stage" -czf "$out/Cindermill-$version-linux-x86_64.tar.gz" "$(basename "$linux")"

# Windows
build "$root/build/release-windows" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake"
windows="$stage/Cindermill-$version-windows-x64"
mkdir -p "$windows"
cp -r "$root/build/release-windows/Cindermill.vst3" "$windows/"
x86_64-w64-mingw32-strip --strip-unneeded "$windows/Cindermill.vst3/Contents/x86_64-win/Cindermill.vst3"
write_install_text "$windows/INSTALL.txt" "Windows (64-bit)" 'C:\Program Files\Common Files\VST3'
sed -i 's/$/\r/' "$windows/INSTALL.txt"
rm -f "$out/Cindermill-$version-windows-x64.zip"
(cd "$stage" && cmake -E tar cf "$out/Cindermill-$version-windows-x64.zip" --format=zip "$(basename "$windows")")

echo "$out/Cindermill-$version-linux-x86_64.tar.gz"
echo "$out/Cindermill-$version-windows-x64.zip"
