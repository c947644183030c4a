#!/usr/bin/env bash
# The installed-style bundle through Debian's lilv tools: lv2ls and lv2info list the plug-in with its
# ports and the twenty presets, lv2_validate finds no error in its data, and lv2apply renders a signal
# bit-identical to what cindermill-render makes of it through the VST 3 module.
# Usage: lilv-tools.sh LV2_BUNDLE RENDER_TOOL VST3_BUNDLE
set -euo pipefail
bundle=$1 render=$2 vst3=$3
uri=https://marrowline.example/lv2/cindermill
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder that holds nothing but the bundle: every entry of LV2_PATH is read as a bundle.
mkdir "$work/lv2"
ln -s "$bundle" "$work/lv2/Cindermill.lv2"
export LV2_PATH="$work/lv2"

fail() { echo "FAIL: $*" >&2; exit 1; }
# The WAV reader and writer the plots use (Python's standard library only).
plots=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tools/plots" && pwd)

lv2ls | grep -qx "$uri" || fail "lv2ls does not list $uri"
lv2ls | grep -qx "$uri-mono" || fail "lv2ls does not list $uri-mono"
lv2info "$uri" >"$work/info.txt" 2>&1 || fail "lv2info failed: $(cat "$work/info.txt")"
grep -q "Has latency: *yes, reported by port 10" "$work/info.txt" || fail "no latency port in lv2info"
for symbol in in_l in_r out_l out_r in_gain out_gain saturation bypass saturation_mode enabled latency; do
    grep -q "Symbol: *$symbol\$" "$work/info.txt" || fail "lv2info shows no port $symbol"
done
presets=$(sed -n '/Presets:/,/^$/p' "$work/info.txt" | tail -n +2 | grep -cE '^\s+[A-Z]')
[ "$presets" -eq 20 ] || fail "lv2info lists $presets presets, not 20"
grep -qE '^\s+Drum Bus Glue$' "$work/info.txt" || fail "the factory preset \"Drum Bus Glue\" is not listed"

# lv2_validate always exits 0: its last line tells.
validation=$(lv2_validate "$bundle"/*.ttl 2>&1 | tail -n 1)
[[ $validation == "Found 0 errors"* ]] || fail "lv2_validate: $validation"

# The same signal and settings through both formats. cindermill-render runs the effect on silence for
# its start-up first and aligns its output by the latency; lv2apply does neither, so its input gets the
# same silence before and the latency's worth after, and its output is cut to match.
"$render" --plugin "$vst3" --generate noise --length 0.5 --level -3 --encoding float \
    --save-input "$work/in.wav" -o "$work/vst3.wav" --precision 32 \
    --set Saturation=40 --set "Saturation Mode=C" --set "In Gain=-3" -q
python3 - "$work" "$plots" <<'PY'
import math, sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from wavfile import read_wav, write_wav

def read(path):
    samples, channels, rate, encoding = read_wav(path)
    assert encoding == 'float32', f'{path}: not 32-bit float ({encoding})'
    return channels, rate, list(samples)

channels, rate, samples = read(f'{work}/in.wav')
latency = 512
startup = math.ceil(0.35 * rate) + 2 + latency
padded = [0.0] * (startup * channels) + samples + [0.0] * (latency * channels)
write_wav(f'{work}/padded.wav', padded, rate, channels)
open(f'{work}/cut', 'w').write(f'{(startup + latency) * channels} {len(samples)}')
PY
lv2apply -i "$work/padded.wav" -o "$work/lv2-padded.wav" \
    -c saturation 40 -c saturation_mode 2 -c in_gain -3 "$uri" >"$work/apply.txt" 2>&1 ||
    fail "lv2apply failed: $(cat "$work/apply.txt")"
python3 - "$work" "$plots" <<'PY'
import sys
work = sys.argv[1]
sys.path.insert(0, sys.argv[2])
from wavfile import read_wav
def samples(path):
    return read_wav(path)[0]
skip, count = map(int, open(f'{work}/cut').read().split())
lv2 = samples(f'{work}/lv2-padded.wav')[skip:skip + count]
vst3 = samples(f'{work}/vst3.wav')
assert len(vst3) == count and len(lv2) == count, (len(vst3), len(lv2), count)
diff = [i for i in range(count) if lv2[i] != vst3[i]]
assert not diff, f'{len(diff)} samples differ, the first at {diff[0]}: {lv2[diff[0]]} against {vst3[diff[0]]}'
assert max(abs(s) for s in vst3) > 0.01, 'the render is silent'
PY
echo "lilv tools: ports, 20 presets, valid data, lv2apply bit-identical to the VST 3 render"
