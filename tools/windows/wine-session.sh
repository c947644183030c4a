#!/usr/bin/env bash
# Runs a command (typically ctest of the Windows build) in a fresh Wine session: a new Wine prefix
# with crash dialogs off, a virtual X display for windows, and one wineserver kept running for the
# whole command so that each program starts quickly. Everything is torn down afterwards, also when
# the command fails or times out.
#
# Usage: wine-session.sh [--timeout SECONDS] COMMAND [ARGS...]
set -euo pipefail

limit=1200
if [ "${1:-}" = "--timeout" ]; then
    limit=$2
    shift 2
fi

session=$(mktemp -d "${TMPDIR:-/tmp}/cindermill-wine.XXXXXX")
xvfb_pid=""
cleanup() {
    WINEPREFIX="$session/prefix" wineserver -k 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$session"
}
trap cleanup EXIT

# A display of its own, numbered by the server.
Xvfb -displayfd 9 -screen 0 1280x1024x24 -nolisten tcp 9>"$session/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$session/display" ] && break
    sleep 0.1
done
[ -s "$session/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$session/display")"

export WINEPREFIX="$session/prefix"
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers, no desktop menu entries.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export CINDERMILL_WINE_SESSION=1
mkdir -p "$WINEPREFIX"
wineserver -p
timeout 120 wineboot -i >/dev/null 2>&1
# A crashing program ends with a backtrace on the console instead of waiting for a click.
timeout 60 wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
timeout "$limit" "$@"
