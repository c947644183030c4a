#!/usr/bin/env bash
# Runs the Ardour VST 3 scanner on a bundle, with HOME in a temporary folder so that no user cache is
# touched. Fails unless the scanner succeeds and lists Cindermill with its category Fx|Distortion, in its
# output or in the cache file it writes.
set -euo pipefail

bundle=${1:?usage: ardour-scan.sh <bundle>}
scanner=/usr/lib/ardour7/ardour-vst3-scanner
if [ ! -x "$scanner" ]; then
    echo "ardour-scan: $scanner not found" >&2
    exit 1
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

status=0
output=$(HOME="$home" LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 90 "$scanner" -f -v "$bundle" 2>&1) || status=$?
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
