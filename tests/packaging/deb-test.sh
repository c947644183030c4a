#!/usr/bin/env bash
# Tests the Debian package on this machine:
#   1. lintian reports no error, and every warning it gives is explained in docs/packages.md;
#   2. (as root) dpkg -i installs it; each tool runs from PATH (cindermill-render --list loads the module
#      installed in /usr/lib/vst3), with its manual page and completion when the package has them;
#      Ardour's headless session tool, with no plug-in path of ours set, finds the VST 3 module in
#      /usr/lib/vst3 and the LV2 plug-in in /usr/lib/lv2, lists the factory presets from
#      /usr/share/vst3/presets and loads one;
#   3. dpkg -r removes every file it installed: the file lists of /usr, /etc and /opt before the
#      install and after the removal are the same, and dpkg keeps nothing of the package.
# Installing needs root: run as another user, step 2 and 3 are skipped with a message. The package
# must not be installed already (the test would remove someone's installation).
#
# With the Linux build the package was written from, its VST 3 suite (tests/vst3, which drives a bundle
# only through its entry functions, as hosts do) also runs on the installed module.
#
# Usage: deb-test.sh PACKAGE.deb [LINUX_BUILD]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
deb=$(realpath "${1:?usage: deb-test.sh PACKAGE.deb [LINUX_BUILD]}")
suite=""
if [ -n "${2:-}" ]; then
    suite=$(cd "$2" && pwd)/tests/vst3/cindermill_vst3_tests
    [ -x "$suite" ] || { echo "deb-test: $suite is missing" >&2; exit 1; }
fi
fail() {
    echo "deb-test: FAILED: $*" >&2
    exit 1
}

echo "-- lintian"
status=0
report=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1) || status=$?
report=$(grep -v '^running with root privileges' <<<"$report" || true)
[ $status -eq 0 ] || { echo "$report"; fail "lintian reports errors (exit status $status)"; }
[ -z "$report" ] || echo "$report"
while read -r tag; do
    grep -q -- "\`$tag\`" "$root/docs/packages.md" ||
        fail "lintian's warning $tag is not explained in docs/packages.md"
done < <(sed -n 's/^W: [^:]*: \([a-z0-9-]*\).*/\1/p' <<<"$report" | sort -u)
echo "lintian: no error; $(grep -c '^W:' <<<"$report" || true) warnings, each explained in docs/packages.md"

if [ "$(id -u)" -ne 0 ]; then
    echo "deb-test: SKIPPED the install and removal: dpkg -i needs root (CI runs this as root)"
    exit 0
fi
if dpkg-query -W -f='${Status}' cindermill 2>/dev/null | grep -q 'installed'; then
    fail "a package cindermill is installed already; remove it first (this test installs and removes its own)"
fi
while IFS= read -r path; do
    path=${path#.}
    [ -n "$path" ] && [ ! -d "$path" ] && [ -e "$path" ] && fail "$path exists already: the package would overwrite it"
done < <(dpkg-deb --fsys-tarfile "$deb" | tar -t)

# The host looks in /usr/local too; a bundle there would be found instead of the package's.
for other in /usr/local/lib/vst3/Cindermill.vst3 /usr/local/lib/lv2/Cindermill.lv2; do
    [ ! -e "$other" ] || fail "$other exists: the host would find it beside the package's bundle"
done

work=$(mktemp -d)
installed=0
cleanup() {
    if [ $installed -eq 1 ]; then
        run_dpkg -r cindermill >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# dpkg, waiting (up to ten minutes) while another package tool holds its lock.
run_dpkg() {
    local output status
    for _ in $(seq 300); do
        status=0
        output=$(dpkg "$@" 2>&1) || status=$?
        if [ $status -eq 0 ] || ! grep -q 'lock' <<<"$output"; then
            echo "$output"
            return $status
        fi
        sleep 2
    done
    echo "$output"
    return 1
}

# The file list of the folders a package installs into.
file_list() {
    find /usr /etc /opt -xdev 2>/dev/null | LC_ALL=C sort
}
file_list >"$work/before"

echo "-- dpkg -i"
installed=1
run_dpkg -i "$deb" || fail "dpkg -i"
dpkg -L cindermill >"$work/files"

echo "-- the tools from PATH"
mkdir "$work/home"
for tool in cindermill-render cindermill-preset cindermill-bench cindermill-snapshot; do
    [ "$(command -v "$tool")" = "/usr/bin/$tool" ] || fail "$tool is not /usr/bin/$tool on PATH"
    (cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work/home" "$tool" --help >/dev/null) ||
        fail "$tool --help from PATH"
    if grep -q "^/usr/share/man/man1/$tool\.1\.gz$" "$work/files"; then
        man -w "$tool" >/dev/null || fail "man does not find the manual page of $tool"
    fi
    if grep -q "^/usr/share/bash-completion/completions/$tool$" "$work/files"; then
        bash -c "source /usr/share/bash-completion/completions/$tool && complete -p $tool" >/dev/null ||
            fail "the completion of $tool defines none"
    fi
done
listing=$(cd "$work" && env -i PATH=/usr/bin:/bin HOME="$work/home" cindermill-render --list) ||
    fail "cindermill-render --list from PATH"
grep -q '^Module  *\/usr\/lib\/vst3\/Cindermill.vst3$' <<<"$listing" ||
    { echo "$listing" | head -n 3; fail "cindermill-render --list does not load /usr/lib/vst3/Cindermill.vst3"; }
grep -q '"Cindermill"' <<<"$listing" || fail "cindermill-render --list shows no class Cindermill"
echo "cindermill-render --list: the module in /usr/lib/vst3"

if [ -n "$suite" ]; then
    echo "-- the VST 3 suite on the installed module"
    (cd "$work" && CINDERMILL_VST3_BUNDLE=installed HOME="$work/home" "$suite" --gtest_brief=1 >"$work/suite.log" 2>&1) ||
        { cat "$work/suite.log"; fail "the VST 3 suite fails on /usr/lib/vst3/Cindermill.vst3"; }
    grep -qF "vst3 tests: the bundle /usr/lib/vst3/Cindermill.vst3" "$work/suite.log" ||
        { cat "$work/suite.log"; fail "the suite did not test /usr/lib/vst3/Cindermill.vst3"; }
    tail -n 3 "$work/suite.log"
fi

echo "-- Ardour finds both formats and the presets in the system folders"
source "$root/tests/support/ardour.sh"
for tool in "$ardour_lib/ardour-vst3-scanner" "$ardour_lib/luasession"; do
    [ -x "$tool" ] || fail "$tool not found (install Ardour: tools/install-dependencies.sh --tests)"
done
(
    export HOME="$work/home"
    unset VST3_PATH LV2_PATH
    ardour_environment
    # The host's discovery runs its scanner on each new bundle of its VST 3 folders and lists what the
    # scanner wrote; this is that scan of the bundle the package put in the system folder.
    timeout 90 "$ardour_lib/ardour-vst3-scanner" -f /usr/lib/vst3/Cindermill.vst3 >/dev/null
    presets=()
    for file in /usr/share/vst3/presets/Marrowline/Cindermill/*.vstpreset; do
        presets+=("$(basename "$file" .vstpreset)")
    done
    output=$(timeout 180 "$ardour_lib/luasession" "$root/tests/packaging/ardour-system.lua" "$work/session" \
        "${presets[@]}" 2>&1) || true
    grep -v '^\[WARNING\]\|^Butler' <<<"$output"
    grep -q "system check passed" <<<"$output"
) || fail "Ardour's session tool"

echo "-- dpkg -r"
run_dpkg -r cindermill || fail "dpkg -r"
installed=0
file_list >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/difference"; then
    cat "$work/difference"
    fail "the file lists before the install and after the removal differ"
fi
while IFS= read -r path; do
    [ -e "$path" ] && [ ! -d "$path" ] && fail "$path is left after dpkg -r"
done <"$work/files"
if dpkg-query -W -f='${Status}' cindermill 2>/dev/null | grep -q 'installed\|config-files'; then
    fail "dpkg keeps the package after dpkg -r: $(dpkg-query -W -f='${Status}' cindermill)"
fi
echo "deb-test: passed ($(grep -c . "$work/files") paths installed, every one removed)"
