#!/usr/bin/env bash
# shellcheck disable=SC2016 # the ${...} in single quotes are NSIS's, not the shell's
# Writes the Windows installer Cindermill-<version>-windows-x64-setup.exe with NSIS (makensis) from a
# Windows build's bundle and the factory presets of a Linux build (the preset files are the same for both
# systems): tools/packaging/windows-installer.nsi says what it installs where.
#
# Usage: make-installer.sh WINDOWS_BUILD LINUX_BUILD OUTPUT_FOLDER    (prints the installer's path)
set -euo pipefail

usage="usage: make-installer.sh WINDOWS_BUILD LINUX_BUILD OUTPUT_FOLDER"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
windows=$(cd "${1:?$usage}" && pwd)
linux=$(cd "${2:?$usage}" && pwd)
out=$(mkdir -p "${3:?$usage}" && cd "$3" && pwd)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows/CMakeCache.txt")
[ -n "$version" ] || { echo "make-installer: $windows is not a configured build" >&2; exit 1; }
identity() { sed -n "s/.*k$1\\[\\] = \"\\([^\"]*\\)\".*/\\1/p" "$root/effect/CindermillIdentity.h"; }
library=Cindermill.vst3/Contents/x86_64-win/Cindermill.vst3
[ -f "$windows/$library" ] || { echo "make-installer: $windows/$library is missing" >&2; exit 1; }
presets=("$linux/presets"/*.vstpreset)
[ -f "${presets[0]}" ] || { echo "make-installer: no preset files in $linux/presets" >&2; exit 1; }
command -v makensis >/dev/null || { echo "make-installer: makensis not found (Debian's nsis)" >&2; exit 1; }

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp -r "$windows/Cindermill.vst3" "$stage/"
x86_64-w64-mingw32-strip --strip-unneeded "$stage/$library"

# The lists of files, for the installer and the uninstaller; NSIS paths use backslashes, and ${...} are
# the NSIS script's own names, written as they are.
: >"$stage/presets.nsh"
: >"$stage/unpresets.nsh"
for file in "${presets[@]}"; do
    name=$(basename "$file")
    cp "$file" "$stage/$name"
    printf 'File "%s"\n' "$stage/$name" >>"$stage/presets.nsh"
    printf 'Delete "${PRESET_FOLDER}\\%s"\n' "$name" >>"$stage/unpresets.nsh"
done
(
    cd "$stage/Cindermill.vst3"
    find . -type f | LC_ALL=C sort | sed 's|^\./||; s|/|\\|g; s|.*|Delete "${BUNDLE_FOLDER}\\&"|'
    find . -mindepth 1 -type d | LC_ALL=C sort -r | sed 's|^\./||; s|/|\\|g; s|.*|RMDir "${BUNDLE_FOLDER}\\&"|'
    echo 'RMDir "${BUNDLE_FOLDER}"'
) >"$stage/bundlefiles.nsh"

setup="$out/Cindermill-$version-windows-x64-setup.exe"
makensis -V2 -NOCD \
    -DVERSION="$version" -DVENDOR="$(identity VendorName)" -DHOMEPAGE="$(identity VendorWebAddress)" \
    -DBUNDLE="$stage/Cindermill.vst3" -DPRESETS="$stage/presets.nsh" -DUNPRESETS="$stage/unpresets.nsh" \
    -DBUNDLEFILES="$stage/bundlefiles.nsh" -DOUTFILE="$setup" \
    "$root/tools/packaging/windows-installer.nsi" >&2
echo "$setup"
