#!/usr/bin/env python3
"""What each "Oversampling" factor costs and gives, measured through the built modules.

For 2x, 4x and 8x: the latency the module reports with "Latency" at "Fixed" and at "Minimum" (the render
tool's --list), the cost per stereo frame (the bench tool, VST 3 and LV2, stereo noise at -12 dBFS,
48 kHz, 32-bit, block 512, Saturation 50 %, mode C) and the aliasing: the strongest component of the
output that is not a harmonic of the input, relative to the fundamental, for a 7 kHz and a 15 kHz sine
at -6 dBFS, 44.1 kHz, Saturation 100 %, mode B. Writes docs/oversampling.png and prints the table as
Markdown.

    /usr/bin/python3 tools/plots/plot-oversampling.py [--build FOLDER] [--output FOLDER] [--quick]

--quick measures with shorter signals and bench runs (for the tests); the script fails unless the
picture was written.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import wavfile  # noqa: E402 (beside this script)

RATE = 44100
FACTORS = (2, 4, 8)
LATENCIES = ("Fixed", "Minimum")
SINES = (7000.0, 15000.0)
PICTURE = "oversampling.png"
COLOURS = {2: "tab:green", 4: "tab:orange", 8: "tab:blue"}


def first_channel(path):
    """The first channel of a WAV file as float64."""
    return np.asarray(wavfile.read_first_channel(path), dtype=np.float64)


def run(command):
    result = subprocess.run(command, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit("plot-oversampling: failed: " + " ".join(command) + "\n" + result.stderr)
    return result.stdout


def settings(factor, latency="Fixed"):
    return ["--set", "Oversampling=%dx" % factor, "--set", "Latency=" + latency]


def reported_latency(render, factor, latency):
    listing = run([render, "--list", *settings(factor, latency)])
    match = re.search(r"latency\D*(\d+)", listing, re.IGNORECASE)
    if not match:
        sys.exit("plot-oversampling: no latency in the render tool's listing")
    return int(match.group(1))


def spectrum(samples, size):
    """Magnitude spectrum of the last size samples, Blackman-Harris window, a full-scale sine at 0 dB."""
    n = np.arange(size)
    window = (0.35875 - 0.48829 * np.cos(2 * np.pi * n / size) + 0.14128 * np.cos(4 * np.pi * n / size)
              - 0.01168 * np.cos(6 * np.pi * n / size))
    return np.abs(np.fft.rfft(samples[-size:] * window)) * 2.0 / np.sum(window)


def strongest_alias(magnitudes, frequency, size):
    """The strongest component (dB re the fundamental) that lies off every harmonic, and where."""
    bins = np.fft.rfftfreq(size, 1.0 / RATE)
    guard = 8 * RATE / size  # the window's main lobe and then some
    off = bins > 20.0
    for harmonic in np.arange(frequency, RATE / 2, frequency):
        off &= np.abs(bins - harmonic) > guard
    fundamental = np.max(magnitudes[np.abs(bins - frequency) <= guard])
    worst = np.argmax(np.where(off, magnitudes, 0.0))
    return 20.0 * np.log10(magnitudes[worst] / fundamental), bins[worst]


def bench(tool, plugin, quick):
    command = [tool, "--plugin", plugin, "--oversampling", "2,4,8", "--latency", "fixed,minimum", "--modes", "2",
               "--rates", "48000", "--blocks", "512", "--precisions", "32", "--json", "-"]
    command += ["--quick"] if quick else ["--repetitions", "7", "--seconds", "2"]
    report = json.loads(run(command))
    costs = {}
    for r in report["results"]:
        costs[(r["oversampling"], r["latency"])] = r["ns_per_sample"]
    return costs, report.get("instruction_set", "?")


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(root, "build/release"), help="the build (build/release)")
    parser.add_argument("--output", default=os.path.join(root, "docs"), help="folder of the picture (docs/)")
    parser.add_argument("--quick", action="store_true", help="shorter signals and bench runs")
    options = parser.parse_args()
    render = os.path.join(options.build, "tools/render/cindermill-render")
    bench_tool = os.path.join(options.build, "tools/bench/cindermill-bench")
    vst3 = os.path.join(options.build, "Cindermill.vst3")
    lv2 = os.path.join(options.build, "Cindermill.lv2")
    for path in (render, bench_tool):
        if not os.access(path, os.X_OK):
            sys.exit("plot-oversampling: no %s (build it first)" % path)
    os.makedirs(options.output, exist_ok=True)
    picture = os.path.join(options.output, PICTURE)
    if os.path.exists(picture):
        os.remove(picture)

    size = 8192 if options.quick else 32768
    seconds = 0.5 if options.quick else 2.0
    latencies = {(f, l): reported_latency(render, f, l) for f in FACTORS for l in LATENCIES}
    aliasing, spectra = {}, {}
    with tempfile.TemporaryDirectory(prefix="cindermill-oversampling-") as work:
        t = np.arange(int(seconds * RATE)) / RATE
        for frequency in SINES:
            source = os.path.join(work, "sine-%d.wav" % frequency)
            wavfile.write_wav(source, 10 ** (-6 / 20) * np.sin(2 * np.pi * frequency * t), RATE)
            for factor in FACTORS:
                out = os.path.join(work, "out-%d-%d.wav" % (frequency, factor))
                run([render, "--no-progress", "--quiet", source, "--output", out, *settings(factor),
                     "--set", "Saturation Mode=B", "--set", "Saturation=100"])
                magnitudes = spectrum(first_channel(out), size)
                spectra[(frequency, factor)] = magnitudes
                aliasing[(frequency, factor)] = strongest_alias(magnitudes, frequency, size)
    costs, instruction_set = bench(bench_tool, vst3, options.quick)
    lv2_costs = {}
    if os.path.isdir(lv2):
        lv2_costs, _ = bench(bench_tool, lv2, options.quick)

    fig, axes = plt.subplots(1, 3, figsize=(15, 4.2), gridspec_kw={"width_ratios": [2, 2, 1.3]})
    bins = np.fft.rfftfreq(size, 1.0 / RATE)
    for ax, frequency in zip(axes[:2], SINES):
        # The finest factor last: the coarser ones' aliases stand out above its floor.
        for factor in FACTORS:
            level = 20 * np.log10(np.maximum(spectra[(frequency, factor)], 1e-12))
            alias, where = aliasing[(frequency, factor)]
            ax.plot(bins / 1000.0, level, linewidth=0.7, color=COLOURS[factor],
                    label="%dx: strongest alias %.1f dB at %.1f kHz" % (factor, alias, where / 1000.0))
        ax.set_xlim(0, RATE / 2000.0)
        ax.set_ylim(-150, 5)
        ax.set_xlabel("frequency (kHz)")
        ax.set_title("%g kHz sine at -6 dBFS, Saturation 100 %%, mode B" % (frequency / 1000.0))
        ax.grid(True, alpha=0.3)
        ax.legend(fontsize=7, loc="lower left")
    axes[0].set_ylabel("level (dBFS)")
    ax = axes[2]
    x = np.arange(len(FACTORS))
    ax.bar(x - 0.2, [costs[(f, "Fixed")] for f in FACTORS], 0.4, label="VST 3")
    if lv2_costs:
        ax.bar(x + 0.2, [lv2_costs[(f, "Fixed")] for f in FACTORS], 0.4, label="LV2")
    ax.set_xticks(x, ["%dx" % f for f in FACTORS])
    ax.set_ylabel("ns per stereo frame")
    ax.set_title("Cost (%s, 48 kHz, mode C)" % instruction_set)
    ax.legend(fontsize=8)
    ax.grid(True, axis="y", alpha=0.3)
    fig.suptitle("Oversampling: aliasing and cost per factor")
    fig.tight_layout()
    fig.savefig(picture, dpi=110)
    plt.close(fig)
    if not os.path.isfile(picture) or os.path.getsize(picture) == 0:
        sys.exit("plot-oversampling: the picture was not written")

    print("| Oversampling | Latency Fixed | Latency Minimum | ns/frame VST 3 | ns/frame LV2 | "
          "alias 7 kHz | alias 15 kHz |")
    print("|---|---|---|---|---|---|---|")
    for f in FACTORS:
        lv2_text = "%.1f" % lv2_costs[(f, "Fixed")] if lv2_costs else "-"
        print("| %dx | %d | %d | %.1f | %s | %.1f dB | %.1f dB |" % (
            f, latencies[(f, "Fixed")], latencies[(f, "Minimum")], costs[(f, "Fixed")], lv2_text,
            aliasing[(7000.0, f)][0], aliasing[(15000.0, f)][0]))
    print()
    print("instruction set: %s; cost with Latency Minimum: %s" % (
        instruction_set, ", ".join("%dx %.1f" % (f, costs[(f, "Minimum")]) for f in FACTORS)))
    print(picture)


if __name__ == "__main__":
    main()
