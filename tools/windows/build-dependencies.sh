#!/usr/bin/env bash
# Cross-builds the libraries the Windows module links statically, libpng and FreeType, from Debian's
# source packages (`apt-get source`, with Debian's patches applied), with the given CMake toolchain
# file. zlib comes from Debian's libz-mingw-w64-dev. The result is installed under PREFIX
# (include/, lib/, lib/pkgconfig/); a finished PREFIX is reused as it is, so only the first build
# pays for this.
#
# Usage: build-dependencies.sh PREFIX TOOLCHAIN_FILE
set -euo pipefail

prefix=$1
toolchain=$2
stamp="$prefix/.complete"
[ -f "$stamp" ] && exit 0

mkdir -p "$(dirname "$prefix")"
# Several builds may share one cache: the first builds, the others wait for it.
exec 9>"$prefix.lock"
flock 9
[ -f "$stamp" ] && exit 0

work=$(mktemp -d "$prefix.work.XXXXXX")
trap 'rm -rf "$work"' EXIT
rm -rf "$prefix"

# The newest version of a source package that the archive can deliver (a mirror can list a version
# whose files it does not hold yet).
fetch_source() {
    local package=$1 version
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -u -r -V); do
        if (cd "$work" && apt-get source -qq "$package=$version" >/dev/null 2>"$work/$package.log"); then
            find "$work" -mindepth 1 -maxdepth 1 -type d -name "${package}-*" -print -quit
            return 0
        fi
    done
    echo "cannot fetch the source package $package (are deb-src entries configured? see tools/install-dependencies.sh)" >&2
    cat "$work/$package.log" >&2 || true
    return 1
}

build_cmake() {
    local source=$1
    shift
    cmake -S "$source" -B "$source/cross-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
        -DBUILD_SHARED_LIBS=OFF "$@" >"$source.configure.log" 2>&1 || { cat "$source.configure.log" >&2; return 1; }
    cmake --build "$source/cross-build" -j "${CINDERMILL_JOBS:-4}" >"$source.build.log" 2>&1 ||
        { tail -50 "$source.build.log" >&2; return 1; }
    cmake --install "$source/cross-build" >/dev/null
}

echo "cross-building libpng and FreeType from Debian's sources into $prefix"
png_source=$(fetch_source libpng1.6)
build_cmake "$png_source" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=ON -Dld-version-script=OFF
freetype_source=$(fetch_source freetype)
# Only the outline fonts the editor embeds are read: no compressed or colour-bitmap fonts, no shaping.
# Without zlib FreeType would compile its own copy of it, whose symbols clash with zlib's.
sed -i 's|^#define FT_CONFIG_OPTION_USE_ZLIB|/* #define FT_CONFIG_OPTION_USE_ZLIB */|' \
    "$freetype_source/include/freetype/config/ftoption.h"
build_cmake "$freetype_source" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON

basename "$png_source" >"$prefix/versions.txt"
basename "$freetype_source" >>"$prefix/versions.txt"
touch "$stamp"
