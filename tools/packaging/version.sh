#!/usr/bin/env bash
# Prints the version, major.minor.third, from the one header that holds it (effect/CindermillIdentity.h).
set -euo pipefail

header="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/effect/CindermillIdentity.h"
part() {
    sed -n "s/^inline constexpr int kVersion$1 = \([0-9]*\);.*/\1/p" "$header"
}
version="$(part Major).$(part Minor).$(part Third)"
if [[ ! $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
    echo "version: no version in $header" >&2
    exit 1
fi
echo "$version"
