#!/usr/bin/env bash
# Runs the Ardour VST 3 scanner on a bundle, with HOME in a temporary folder so that no user cache is
# touched. Fails unless the scanner succeeds and lists Cindermill with its category Fx|Distortion, in its
# output or in the cache file it writes.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/ardour.sh"

bundle=${1:?usage: ardour-scan.sh <bundle>}
ardour_require ardour-scan ardour-vst3-scanner
ardour_home

status=0
output=$(LD_LIBRARY_PATH=$ardour_lib timeout 90 "$ardour_lib/ardour-vst3-scanner" -f -v "$bundle" 2>&1) || status=$?
echo "$output"
if [ "$status" -ne 0 ]; then
    echo "ardour-scan: scanner exited with $status" >&2
    exit 1
fi

listing=$output
while IFS= read -r -d '' cache; do
    listing+=$'\n'$(cat "$cache")
done < <(find "$home" -type f -name '*.v3i' -print0)

if ! grep -q 'name="Cindermill"[^>]*category="Fx|Distortion"' <<<"$listing"; then
    echo "ardour-scan: Cindermill with category Fx|Distortion not listed" >&2
    exit 1
fi
echo "ardour-scan: Cindermill listed as Fx|Distortion"
