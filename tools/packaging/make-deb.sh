#!/usr/bin/env bash
# Writes the Debian package cindermill_<version>_amd64.deb from a Linux build (its bundles, tools and
# factory presets, the files that build tested), stripped, with its dependencies from dpkg-shlibdeps:
#
#   /usr/lib/vst3/Cindermill.vst3                         the VST 3 module
#   /usr/lib/lv2/Cindermill.lv2                           the LV2 plug-in, its UI and its Turtle
#   /usr/bin/cindermill-{render,preset,bench,snapshot}    the command-line tools
#   /usr/share/man/man1, /usr/share/bash-completion       their manual pages and completion, when the
#                                                         build has install rules for them
#   /usr/share/vst3/presets/Marrowline/Cindermill         the factory presets as VST 3 preset files
#   /usr/share/doc/cindermill                             copyright and changelog
#
# Usage: make-deb.sh BUILD_FOLDER OUTPUT_FOLDER    (prints the package's path)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:?usage: make-deb.sh BUILD_FOLDER OUTPUT_FOLDER}" && pwd)
out=$(mkdir -p "${2:?usage: make-deb.sh BUILD_FOLDER OUTPUT_FOLDER}" && cd "$2" && pwd)

# The build's own version (its cache holds the project's), and the maker from the identity header.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "make-deb: $build is not a configured build" >&2; exit 1; }
identity() { sed -n "s/.*k$1\\[\\] = \"\\([^\"]*\\)\".*/\\1/p" "$root/effect/CindermillIdentity.h"; }
vendor=$(identity VendorName)
email=$(identity VendorEmail)
homepage=$(identity VendorWebAddress)

tools=(cindermill-render cindermill-preset cindermill-bench cindermill-snapshot)
for file in Cindermill.vst3/Contents/x86_64-linux/Cindermill.so Cindermill.lv2/cindermill.so \
    Cindermill.lv2/cindermill_ui.so Cindermill.lv2/manifest.ttl presets; do
    [ -e "$build/$file" ] || { echo "make-deb: $build/$file is missing (build everything first)" >&2; exit 1; }
done
for tool in "${tools[@]}"; do
    [ -x "$build/tools/${tool#cindermill-}/$tool" ] ||
        { echo "make-deb: $build/tools/${tool#cindermill-}/$tool is missing" >&2; exit 1; }
done

# Times in the package are the source's last commit (or SOURCE_DATE_EPOCH), so that one source gives
# one package.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
pkg=$stage/cindermill
umask 022

install -d "$pkg/usr/lib/vst3" "$pkg/usr/lib/lv2" "$pkg/usr/bin" \
    "$pkg/usr/share/vst3/presets/$vendor/Cindermill" "$pkg/usr/share/doc/cindermill"
cp -r "$build/Cindermill.vst3" "$pkg/usr/lib/vst3/"
install -d "$pkg/usr/lib/lv2/Cindermill.lv2"
install -m 0644 "$build/Cindermill.lv2"/*.so "$build/Cindermill.lv2"/*.ttl "$pkg/usr/lib/lv2/Cindermill.lv2/"
for tool in "${tools[@]}"; do
    install -m 0755 "$build/tools/${tool#cindermill-}/$tool" "$pkg/usr/bin/"
done
install -m 0644 "$build/presets"/*.vstpreset "$pkg/usr/share/vst3/presets/$vendor/Cindermill/"

# Manual pages and shell completion come from the build's install rules: the whole build is installed
# under /usr into a scratch folder, and those two folders are taken from it (the bundles' rules install
# for one user, outside the prefix, and stay out). A build without them gives a package without them.
DESTDIR="$stage/installed" cmake --install "$build" --prefix /usr >/dev/null ||
    { echo "make-deb: cmake --install $build failed" >&2; exit 1; }
for folder in share/man/man1 share/bash-completion/completions; do
    if [ -d "$stage/installed/usr/$folder" ]; then
        install -d "$pkg/usr/$folder"
        cp -r "$stage/installed/usr/$folder/." "$pkg/usr/$folder/"
    fi
done
# Debian compresses manual pages.
if [ -d "$pkg/usr/share/man" ]; then
    find "$pkg/usr/share/man" -type f ! -name '*.gz' -exec gzip -9n {} +
fi

# Stripped as Debian's own packages are: no symbol table beyond what linking needs, no notes or comments.
while IFS= read -r -d '' file; do
    if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ]; then
        strip --remove-section=.comment --remove-section=.note --strip-unneeded "$file"
    fi
done < <(find "$pkg/usr" -type f -print0)
find "$pkg/usr/lib" -type f -name '*.so' -exec chmod 0644 {} +

# Documents: the copyright file, and the changelog as Debian keeps it for a package made by its author.
sed -e "s|@VENDOR@|$vendor|g" -e "s|@EMAIL@|$email|g" -e "s|@HOMEPAGE@|$homepage|g" \
    -e "s|@YEAR@|$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)|g" \
    "$root/tools/packaging/copyright" >"$pkg/usr/share/doc/cindermill/copyright"
cat >"$stage/changelog" <<TEXT
cindermill ($version) unstable; urgency=medium

  * Cindermill $version: the VST 3 module and the LV2 plug-in for Linux, the
    command-line tools and the twenty factory presets.

 -- $vendor <$email>  $(LC_ALL=C date -u -R -d "@$SOURCE_DATE_EPOCH")
TEXT
gzip -9n -c "$stage/changelog" >"$pkg/usr/share/doc/cindermill/changelog.gz"

# The libraries the package needs, as dpkg-shlibdeps reads them from the binaries (it wants a source
# tree's control file to work in).
mkdir -p "$stage/source/debian"
printf 'Source: cindermill\n\nPackage: cindermill\nArchitecture: amd64\n' >"$stage/source/debian/control"
elves=()
while IFS= read -r -d '' file; do
    elves+=("$file")
done < <(find "$pkg/usr/bin" "$pkg/usr/lib" -type f \( -name '*.so' -o -perm -u+x \) -print0)
depends=$(cd "$stage/source" && dpkg-shlibdeps -O "${elves[@]}" 2>"$stage/shlibdeps.log" |
    sed -n 's/^shlibs:Depends=//p') || { cat "$stage/shlibdeps.log" >&2; exit 1; }
[ -n "$depends" ] || { echo "make-deb: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

find "$pkg" -type d -exec chmod 0755 {} +
install -d "$pkg/DEBIAN"
cat >"$pkg/DEBIAN/control" <<TEXT
Package: cindermill
Version: $version
Architecture: amd64
Maintainer: $vendor <$email>
Installed-Size: $(du -sk --apparent-size "$pkg/usr" | cut -f1)
Depends: $depends
Section: sound
Priority: optional
Homepage: $homepage
Description: stereo two-band saturator plug-in (VST 3 and LV2)
 Cindermill splits a mono or stereo signal into a low and a high band and
 drives each through a saturation curve that follows the signal's envelope,
 oversampled, with input and output gain and four modes of character.
 .
 This package installs the VST 3 module in /usr/lib/vst3 and the LV2 plug-in
 with its editor in /usr/lib/lv2, where hosts such as Ardour find them, the
 twenty factory presets in /usr/share/vst3/presets, and the command-line
 tools cindermill-render (renders audio files through the effect),
 cindermill-preset (reads and writes presets), cindermill-bench (measures
 its speed) and cindermill-snapshot (draws its editor to a PNG image).
TEXT
(cd "$pkg" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$pkg/DEBIAN/md5sums"
chmod 0644 "$pkg/DEBIAN/control" "$pkg/DEBIAN/md5sums"
find "$pkg" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

deb="$out/cindermill_${version}_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$pkg" "$deb" >/dev/null
echo "$deb"
