#!/usr/bin/env bash
# A JACK host sees the plug-in's latency: jalv, on a private JACK server with the dummy driver, puts the
# latency the plug-in reports on its JACK ports (it does so only for a latency port that says
# lv2:reportsLatency), so its outputs lie 512 frames further from the capture side than its inputs.
# Usage: jalv-latency.sh LV2_BUNDLE
set -euo pipefail
# JACK keeps its servers' registry in /dev/shm, one for the whole machine: where a private mount is allowed
# (root, as in CI), the test runs with a /dev/shm of its own, so that runs at the same time, and servers
# that died without cleaning up, do not meet.
if [ -z "${CINDERMILL_PRIVATE_SHM:-}" ] && unshare --mount --propagation private true 2>/dev/null; then
    exec env CINDERMILL_PRIVATE_SHM=1 unshare --mount --propagation private \
        bash -c 'mount -t tmpfs tmpfs /dev/shm && exec bash "$0" "$@"' "$0" "$@"
fi
bundle=$(cd "$1" && pwd)
uri=https://marrowline.example/lv2/cindermill
work=$(mktemp -d)
server="cindermill-test-$$"
jackd_pid=""
jalv_pid=""
# Signals a process and its children (jalv runs under timeout).
signal_tree() {
    pkill "-$1" -P "$2" 2>/dev/null || true
    kill "-$1" "$2" 2>/dev/null || true
}
# Ends jalv (its commands at an end first) and the server; what has not gone after 3 s is killed, so that
# a client or server stuck in its shut-down cannot hold the test after its check.
cleanup() {
    exec 3>&- 2>/dev/null || true
    local pids=""
    for pid in $jalv_pid $jackd_pid; do
        signal_tree TERM "$pid"
        pids="$pids $pid"
    done
    for _ in $(seq 30); do
        local alive=""
        for pid in $pids; do
            kill -0 "$pid" 2>/dev/null && alive=1
        done
        [ -z "$alive" ] && break
        sleep 0.1
    done
    for pid in $pids; do
        signal_tree KILL "$pid"
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/Cindermill.lv2"
export LV2_PATH="$work/lv2" JACK_DEFAULT_SERVER="$server" JACK_NO_AUDIO_RESERVATION=1

jackd --no-realtime -n "$server" -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
for _ in $(seq 50); do
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done
jack_lsp >/dev/null 2>&1 || fail "the JACK server did not start: $(cat "$work/jackd.log")"

# jalv reads commands from its standard input and stops at its end: a FIFO this shell holds open keeps
# it running while we look.
mkfifo "$work/commands"
exec 3<>"$work/commands"
timeout 40 jalv -n cindermill "$uri" <"$work/commands" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
# jalv makes its ports before it activates the plug-in and sets their latency after, and a loaded machine
# may take seconds for either: wait for the latency itself, not only for the port.
latency=""
for _ in $(seq 200); do
    if jack_lsp -l >"$work/ports.txt" 2>/dev/null && grep -q '^cindermill:out_l$' "$work/ports.txt"; then
        # The line after the output port's name: its playback latency, which jalv sets to the plug-in's.
        latency=$(grep -A1 '^cindermill:out_l$' "$work/ports.txt" |
            sed -n 's/.*playback latency = \[ \([0-9]*\) .*/\1/p')
        [ "$latency" = 512 ] && break
    fi
    kill -0 "$jalv_pid" 2>/dev/null || break
    sleep 0.1
done
grep -q '^cindermill:out_l$' "$work/ports.txt" || fail "jalv did not open the plug-in: $(cat "$work/jalv.log")"
[ "$latency" = 512 ] || fail "jalv puts a latency of '${latency}' on the output, not 512: $(cat "$work/ports.txt")"
echo "jalv reports the plug-in's latency: 512 frames"
