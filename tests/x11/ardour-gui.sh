#!/usr/bin/env bash
# Opens Cindermill's editor in Ardour's graphical interface on a private virtual X server (Xvfb): a fresh
# session with one track carrying the plug-in (VST 3 or LV2), made by Ardour's Lua session tool, is opened
# by Ardour, which opens the plug-in's window with it. The editor lives in that window as an X11 child
# window and runs on the host's run loop (VST 3) or its idle calls (LV2). cindermill-window-grab waits for it,
# takes pictures of the host's window and of the editor, and with --compare-snapshot checks that the editor
# shows what the snapshot tool draws headless with the same settings and scale.
#
#   ardour-gui.sh --format vst3|lv2 --bundle BUNDLE --grab GRAB-TOOL [--dpi N] [--set "Title=value"]...
#                 [--signal] [--host-out FILE] [--editor-out FILE]
#                 [--compare-snapshot SNAPSHOT-TOOL --vst3 VST3-BUNDLE]
#
# --dpi sets the X resource Xft.dpi (as desktops do; 192 asks for twice the size). --signal plays the
# dummy backend's sine through the track (the meters move), for pictures; without it the input is silent,
# as the snapshot tool draws the editor. HOME points at a
# temporary folder that holds the few settings Ardour needs to start without questions (the dummy audio
# backend, started at once), so no user settings or caches are touched.
set -euo pipefail

usage() {
    sed -n '/^#   ardour-gui.sh/,/^#$/p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

format=""
bundle=""
grab=""
dpi=""
device="Silence"
settings=()
host_out=""
editor_out=""
snapshot_tool=""
vst3_bundle=""
while [ $# -gt 0 ]; do
    case $1 in
    --format) format=${2:?}; shift 2 ;;
    --bundle) bundle=${2:?}; shift 2 ;;
    --grab) grab=${2:?}; shift 2 ;;
    --dpi) dpi=${2:?}; shift 2 ;;
    --set) settings+=("${2:?}"); shift 2 ;;
    --signal) device="Sine Wave"; shift ;;
    --host-out) host_out=${2:?}; shift 2 ;;
    --editor-out) editor_out=${2:?}; shift 2 ;;
    --compare-snapshot) snapshot_tool=${2:?}; shift 2 ;;
    --vst3) vst3_bundle=${2:?}; shift 2 ;;
    *) usage ;;
    esac
done
[ "$format" = vst3 ] || [ "$format" = lv2 ] || usage
{ [ -n "$bundle" ] && [ -n "$grab" ]; } || usage
[ -z "$snapshot_tool" ] || [ -n "$vst3_bundle" ] || usage

source "$(dirname "${BASH_SOURCE[0]}")/../support/ardour.sh"
ardour_require ardour-gui luasession ardour-vst3-scanner
for tool in /usr/bin/ardour /usr/bin/Xvfb; do
    if [ ! -x "$tool" ]; then
        echo "ardour-gui: $tool not found" >&2
        exit 1
    fi
done
bundle=$(realpath "$bundle")
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
server=""
host=""
cleanup() {
    # Only the two processes this script started, by their ids.
    for process in $host $server; do
        kill "$process" 2>/dev/null || true
    done
    for process in $host $server; do
        for _ in $(seq 50); do
            kill -0 "$process" 2>/dev/null || break
            sleep 0.1
        done
        kill -9 "$process" 2>/dev/null || true
        wait "$process" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
config="$HOME/.config/ardour7"
mkdir -p "$config"
# Ardour's first-start guide is skipped once this file exists.
touch "$config/.a7"
cat >"$config/config" <<EOF_CONFIG
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="$device" input-device="" output-device=""
          sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input=""
          lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF_CONFIG

ardour_environment
if [ "$format" = vst3 ]; then
    ardour_vst3 "$bundle"
else
    ardour_lv2 "$bundle"
fi
session="$work/session"
if ! timeout 120 "$ardour_lib/luasession" "$here/ardour-gui-session.lua" "$session" "$format" "$device" \
    "${settings[@]}" \
    >"$work/session.log" 2>&1 || ! grep -q "session made" "$work/session.log"; then
    echo "ardour-gui: the session was not made:" >&2
    cat "$work/session.log" >&2
    exit 1
fi

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
server=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    kill -0 "$server" 2>/dev/null || { echo "ardour-gui: Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
    sleep 0.05
done
[ -s "$work/display" ] || { echo "ardour-gui: Xvfb gave no display number in time" >&2; exit 1; }
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
if [ -n "$dpi" ]; then
    "$grab" --set-resources "Xft.dpi: $dpi"
fi

# -n: no splash screen, -a: no announcements from the web.
/usr/bin/ardour -n -a "$session/cindermill-gui.ardour" >"$work/ardour.log" 2>&1 &
host=$!

grab_args=(--timeout 90)
[ -z "$host_out" ] || grab_args+=(--host-out "$host_out")
[ -z "$editor_out" ] || grab_args+=(--editor-out "$editor_out")
if [ -n "$snapshot_tool" ]; then
    scale=1
    [ -z "$dpi" ] || scale=$(awk -v dpi="$dpi" 'BEGIN { printf "%g", dpi / 96 }')
    snapshot_args=(-o "$work/snapshot.png" --scale "$scale" --plugin "$vst3_bundle")
    for setting in "${settings[@]}"; do
        snapshot_args+=(--set "$setting")
    done
    "$snapshot_tool" "${snapshot_args[@]}"
    grab_args+=(--compare "$work/snapshot.png")
fi
if ! "$grab" "${grab_args[@]}"; then
    echo "ardour-gui: Ardour's log:" >&2
    tail -n 40 "$work/ardour.log" >&2
    exit 1
fi
echo "ardour-gui: the editor showed in Ardour's $format plug-in window"
