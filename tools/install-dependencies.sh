#!/usr/bin/env bash
# Installs the Debian packages needed to build and demonstrate Cindermill; with --tests also what the
# test command needs (Ardour for the host tests, clang and its fuzzing runtime for the fuzz build, and a
# locale whose decimal separator is a comma for the locale test).
# Quick when everything is already present: the package index is only updated when something is missing.
set -euo pipefail

tests=0
for argument in "$@"; do
    case $argument in
    --tests) tests=1 ;;
    *)
        echo "install-dependencies: unknown option $argument (only --tests)" >&2
        exit 2
        ;;
    esac
done

packages=(
    build-essential cmake ninja-build pkg-config git clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    libsndfile1-dev libpng-dev zlib1g-dev
)
[ $tests -eq 1 ] && packages+=(ardour clang llvm libclang-rt-14-dev locales)

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A German locale (decimal comma), compiled from the locales package's sources when it is missing.
if [ $tests -eq 1 ] && ! locale -a 2>/dev/null | grep -qix 'de_DE.utf8'; then
    echo "generating the locale de_DE.UTF-8"
    $sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
