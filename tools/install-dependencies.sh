#!/usr/bin/env bash
# Installs the Debian packages needed to build, test and demonstrate Cindermill.
# Quick when everything is already present: the package index is only updated when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git clang-format
    libgtest-dev libgmock-dev libbenchmark-dev
    libsndfile1-dev libpng-dev zlib1g-dev libfreetype-dev libfontconfig-dev
    ardour
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
