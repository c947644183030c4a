#!/usr/bin/env bash
# Measures how much faster cindermill-render renders a batch on several workers than on one: it writes
# FILES stereo test files of SECONDS each (plucked notes, 24-bit WAV, 48 kHz), renders the folder with
# -j 1 and with -j JOBS (default: every core) REPEAT times each, alternating, and prints the median wall
# times, the speed-up and the machine's load average around each run (other work on the machine slows
# the many-worker runs most). The files are written to a temporary folder and removed at the end.
#
#   bash tools/bench/batch-speedup.sh [--files N] [--seconds S] [--jobs J] [--repeat R] [--build DIR]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
files=100
seconds=60
jobs=$(nproc)
repeat=3
build=$root/build/release
while [ $# -gt 0 ]; do
    case $1 in
    --files) files=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --repeat) repeat=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "batch-speedup: unknown option $1" >&2; exit 2 ;;
    esac
done
tool=$build/tools/render/cindermill-render
module=$build/Cindermill.vst3
[ -x "$tool" ] || { echo "batch-speedup: no render tool at $tool (build it first)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/cindermill-batch-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/in" "$work/out"

echo "writing $files files of $seconds s ..." >&2
seq 1 "$files" | xargs -P "$(nproc)" -I{} "$tool" --plugin "$module" --quiet --no-progress \
    --generate pluck --length "$seconds" --channels 2 --rate 48000 --seed {} --encoding pcm24 \
    --host-bypass --output "$work/in/take-{}.wav"
cat "$work"/in/*.wav >/dev/null # into the page cache, as for every run after the first

load() { cut -d' ' -f1 /proc/loadavg; }
run() { # workers -> prints "seconds load-before load-after"
    rm -f "$work"/out/*
    local before after start end
    before=$(load)
    start=$(date +%s.%N)
    "$tool" --plugin "$module" --quiet --no-progress -j "$1" "$work/in" --output "$work/out"
    end=$(date +%s.%N)
    after=$(load)
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $before $after"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

one=()
many=()
for ((r = 1; r <= repeat; ++r)); do
    one+=("$(run 1)")
    many+=("$(run "$jobs")")
    echo "run $r: -j 1 ${one[-1]%% *} s, -j $jobs ${many[-1]%% *} s" >&2
done
t1=$(printf '%s\n' "${one[@]}" | cut -d' ' -f1 | median)
tn=$(printf '%s\n' "${many[@]}" | cut -d' ' -f1 | median)
audio=$((files * seconds))
printf 'files %d x %d s stereo 48 kHz (%d s of audio), %d cores (%s)\n' "$files" "$seconds" "$audio" \
    "$(nproc)" "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //')"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
printf -- '-j 1:  %.2f s (%.0f x realtime)\n' "$t1" "$(ratio "$audio" "$t1")"
printf -- '-j %d: %.2f s (%.0f x realtime)\n' "$jobs" "$tn" "$(ratio "$audio" "$tn")"
printf 'speed-up %.1f x\n' "$(ratio "$t1" "$tn")"
printf 'load average (1 min) before/after each run: -j 1:'
printf ' %s/%s' $(printf '%s\n' "${one[@]}" | cut -d' ' -f2,3)
printf '; -j %d:' "$jobs"
printf ' %s/%s' $(printf '%s\n' "${many[@]}" | cut -d' ' -f2,3)
printf '\n'
