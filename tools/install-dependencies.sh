#!/usr/bin/env bash
# Installs the Debian packages needed to build and demonstrate Cindermill; with --tests also what only
# the test command needs: Ardour for the host tests, lilv's tools for the LV2 tests, a virtual X server,
# the Windows cross build and Wine, clang with its fuzzing runtime for the fuzz build, a locale whose
# decimal separator is a comma, Python's matplotlib and NumPy for the plots of the modes, and lintian and
# NSIS for the packages; it also makes Debian's source packages available (the Windows build
# cross-compiles libpng and FreeType from them).
# Quick when everything is already present: the package index is only updated when something is missing.
# --list-missing only prints the packages that are missing (one a line) and installs nothing.
set -euo pipefail

tests=0
list_missing=0
for argument in "$@"; do
    case $argument in
    --tests) tests=1 ;;
    --list-missing) list_missing=1 ;;
    *)
        echo "install-dependencies: unknown option $argument (--tests, --list-missing)" >&2
        exit 2
        ;;
    esac
done

packages=(
    build-essential cmake ninja-build pkg-config git clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    libsndfile1-dev libpng-dev zlib1g-dev libfreetype-dev libfontconfig-dev
    # The Linux editor: Xlib, and for its tests XTest.
    libx11-dev libxtst-dev
    # The LV2 bundle: the format's headers, and lilv for the bench tool's LV2 host and the tests.
    lv2-dev liblilv-dev
    # The tools' manual pages, written at build time from their help.
    help2man
)
if [ $tests -eq 1 ]; then
    packages+=(
        ardour
        # The LV2 bundle in Debian's lilv tools (lv2info, lv2apply, lv2bench), lv2_validate's checker and
        # python3 for the test that compares lv2apply's output.
        lilv-utils sordi python3
        # A JACK host for the LV2 latency test: jalv on a private server of jackd2 (dummy driver).
        jalv jackd2
        # A virtual X server for the editor tests.
        xvfb
        # The Windows build and its tests: the cross compiler, zlib for it, dpkg-dev for `apt-get source`,
        # and Wine on a virtual display to run what it builds.
        g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev wine wine64
        # The fuzz build, and the locale test's locale.
        clang llvm libclang-rt-14-dev locales
        # The plots of the modes (tools/plots/), drawn in a quick mode by the tests.
        python3 python3-matplotlib python3-numpy
        # The packages (tools/package-release.sh): dpkg-shlibdeps (dpkg-dev, above) for the Debian
        # package's dependencies and lintian to check it, NSIS for the Windows installer; man to find the
        # installed manual pages.
        lintian nsis man-db
    )
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ $list_missing -eq 1 ]; then
    [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"
    exit 0
fi

# Source entries for the Debian archives that are already configured, written beside them.
need_update=0
if [ $tests -eq 1 ] && ! apt-cache showsrc libpng1.6 2>/dev/null | grep -q '^Package:'; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -n '/^Types:/s/.*/Types: deb-src/p; /^Types:/!p' /etc/apt/sources.list.d/debian.sources |
            $sudo tee /etc/apt/sources.list.d/cindermill-deb-src.sources >/dev/null
    elif [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' /etc/apt/sources.list |
            $sudo tee /etc/apt/sources.list.d/cindermill-deb-src.list >/dev/null
    fi
    need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update -eq 1 ]; then
    $sudo apt-get -o DPkg::Lock::Timeout=600 update
fi
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -o DPkg::Lock::Timeout=600 --no-install-recommends \
        "${missing[@]}"
fi

# A German locale (decimal comma), compiled from the locales package's sources when it is missing.
if [ $tests -eq 1 ] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    echo "generating the locale de_DE.UTF-8"
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
