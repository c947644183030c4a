#!/usr/bin/env bash
# Runs one Windows program under Wine; the cross build's tests use it as their runner. Inside a
# session of wine-session.sh it uses that session's prefix and display. Outside one it prepares (once)
# a prefix of its own in the user's cache folder, so a single test can also be run by hand.
set -euo pipefail

if [ -z "${CINDERMILL_WINE_SESSION:-}" ]; then
    export WINEPREFIX="${XDG_CACHE_HOME:-$HOME/.cache}/cindermill/wineprefix"
    export WINEARCH=win64
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    if [ ! -f "$WINEPREFIX/.cindermill-ready" ]; then
        mkdir -p "$(dirname "$WINEPREFIX")"
        exec 9>"$WINEPREFIX.lock"
        flock 9
        if [ ! -f "$WINEPREFIX/.cindermill-ready" ]; then
            wineboot -i >/dev/null 2>&1
            wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
            touch "$WINEPREFIX/.cindermill-ready"
        fi
        exec 9>&-
    fi
fi
exec wine "$@"
