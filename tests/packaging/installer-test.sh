#!/usr/bin/env bash
# Tests the Windows installer under Wine, in a fresh Wine session (tools/windows/wine-session.sh) whose
# home folder is a temporary one:
#   1. the installer, run silently (/S), puts the bundle into %CommonProgramFiles%\VST3, the twenty
#      factory presets into the user's Documents\VST3 Presets\Marrowline\Cindermill, and lists its
#      uninstaller among the installed programs;
#   2. the project's VST 3 suite (the Windows build's cindermill_vst3_tests.exe, which drives a bundle
#      only through its entry functions, as hosts do) finds the installed bundle in the system's VST 3
#      folder and passes on it;
#   3. the uninstaller named in the registry, run silently, leaves the file list of drive C: as it was
#      before the install and takes out its registry entry.
#
# Usage: installer-test.sh SETUP.exe WINDOWS_BUILD
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
setup=$(realpath "${1:?usage: installer-test.sh SETUP.exe WINDOWS_BUILD}")
windows=$(cd "${2:?usage: installer-test.sh SETUP.exe WINDOWS_BUILD}" && pwd)
suite="$windows/tests/vst3/cindermill_vst3_tests.exe"
fail() {
    echo "installer-test: FAILED: $*" >&2
    exit 1
}
[ -f "$suite" ] || fail "$suite is missing (build the Windows build's tests)"

if [ -z "${CINDERMILL_WINE_SESSION:-}" ]; then
    # Wine links the user's Documents to the home folder's: a home of its own keeps the real one out.
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
    status=0
    HOME="$home" bash "$root/tools/windows/wine-session.sh" --timeout 600 bash "${BASH_SOURCE[0]}" "$@" || status=$?
    exit $status
fi

drive="$WINEPREFIX/drive_c"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Cindermill'
# A Windows command's output without its carriage returns.
windows_text() {
    wine "$@" 2>/dev/null | tr -d '\r'
}
# The file list of drive C:, without the folders Wine and Windows write to on their own.
file_list() {
    (cd "$drive" && find . -path ./windows -prune -o -path './users/*/Temp' -prune -o -path './users/*/AppData' -prune \
        -o -print) | LC_ALL=C sort
}
registry_value() {
    windows_text reg query "$uninstall_key" /v "$1" | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file_list >"$work/before"

echo "-- silent install"
wine "$setup" /S || fail "the installer exits with $?"

common=$(windows_text cmd /c 'echo %CommonProgramFiles%')
bundle="$common\\VST3\\Cindermill.vst3"
library=$(winepath -u "$bundle\\Contents\\x86_64-win\\Cindermill.vst3" 2>/dev/null)
[ -f "$library" ] || fail "no module at $bundle\\Contents\\x86_64-win\\Cindermill.vst3"
documents=$(windows_text reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v Personal |
    sed -n 's/^ *Personal *REG_[A-Z_]* *//p')
[ -n "$documents" ] || fail "Wine names no Documents folder"
presets=$(winepath -u "$documents\\VST3 Presets\\Marrowline\\Cindermill" 2>/dev/null)
count=$(find "$presets" -name '*.vstpreset' 2>/dev/null | wc -l)
[ "$count" -eq 20 ] || fail "$count preset files in $documents\\VST3 Presets\\Marrowline\\Cindermill, not 20"
quiet=$(registry_value QuietUninstallString)
[ -n "$quiet" ] || fail "no uninstaller is listed under $uninstall_key"
echo "installed: $bundle, 20 presets in $documents\\VST3 Presets\\Marrowline\\Cindermill; uninstall: $quiet"

echo "-- the VST 3 suite on the installed bundle"
# "installed": the suite looks in %CommonProgramFiles%\VST3 itself, as hosts do.
CINDERMILL_VST3_BUNDLE=installed wine "$suite" --gtest_brief=1 >"$work/suite.log" 2>&1 ||
    { cat "$work/suite.log"; fail "the VST 3 suite fails on the installed bundle"; }
grep -qF "vst3 tests: the bundle $bundle" "$work/suite.log" || { cat "$work/suite.log"; fail "the suite did not test $bundle"; }
tail -n 3 "$work/suite.log"

echo "-- silent uninstall"
uninstaller=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$quiet")
wine "$uninstaller" /S || fail "the uninstaller exits with $?"
# The uninstaller runs from a copy in the temporary folder, so that it can delete itself: wait for it.
for _ in $(seq 120); do
    file_list >"$work/after"
    cmp -s "$work/before" "$work/after" && break
    sleep 0.5
done
if ! diff "$work/before" "$work/after"; then
    fail "the file list of drive C: after the uninstall differs from the one before the install"
fi
if wine reg query "$uninstall_key" >/dev/null 2>&1; then
    fail "$uninstall_key is left in the registry"
fi
echo "installer-test: passed (the install left nothing behind after the uninstall)"
