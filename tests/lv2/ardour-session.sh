#!/usr/bin/env bash
# Runs a real host session around the LV2 bundle: Ardour's Lua session tool (dummy audio backend) loads
# the plug-in, plays audio through it, loads a preset, changes its parameters, and saves and reloads the
# session; the saved session must hold the plug-in's 80-byte state. HOME points at a temporary folder,
# so no user settings or caches are touched.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/ardour.sh"

bundle=${1:?usage: ardour-session.sh <bundle> <script>}
script=${2:?usage: ardour-session.sh <bundle> <script>}
ardour_require ardour-session luasession
ardour_home
ardour_lv2 "$bundle"
ardour_environment

ardour_run "session check passed" "$script" "$home/session"
# A script that saves no session (the latency check) asks for no state check.
[ "${3:-}" = "--no-state" ] && exit 0
# Ardour keeps the state extension's chunk in the session's plug-in state, base64-encoded (a long one
# over several lines): it must be the plug-in's whole 80-byte state, version code 10100 first.
state=$(find "$home/session" -name state.ttl -path '*plugins*' | head -n 1)
[ -n "$state" ] || { echo "ardour-session: no plug-in state saved" >&2; exit 1; }
/usr/bin/python3 - "$state" <<'EOF_PY' ||
import base64, re, sys
text = open(sys.argv[1]).read()
found = re.search(r'"""([A-Za-z0-9+/=\s]+)"""\s*\^\^xsd:base64Binary', text) or \
    re.search(r'"([A-Za-z0-9+/=]+)"\s*\^\^xsd:base64Binary', text)
data = base64.b64decode(re.sub(r"\s", "", found.group(1))) if found else b""
sys.exit(0 if len(data) == 80 and data[:4] == bytes([0x74, 0x27, 0, 0]) else 1)
EOF_PY
    { echo "ardour-session: the saved state holds no 80-byte chunk:" >&2; cat "$state" >&2; exit 1; }
echo "ardour-session: the saved session holds the 80-byte state"
