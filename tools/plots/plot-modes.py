#!/usr/bin/env python3
"""Pictures of what each mode of Cindermill does, measured through the module with cindermill-render.

For each mode A to D at three "Saturation" settings: the static transfer curve (output level against
input level for a sine in the band the mode drives), the frequency response at low level (an impulse
at -40 dBFS), and the harmonic spectrum of a 1 kHz sine at -6 dBFS; and the latency-aligned dry and wet
impulse. The test signals are written here; the render tool renders each setting's signals as one
batch, so every number comes from the module as a host runs it.

    /usr/bin/python3 tools/plots/plot-modes.py [--render TOOL] [--plugin MODULE] [--output FOLDER] [--quick]

--quick measures fewer points with shorter signals (for the tests); the script fails unless every
picture was written.
"""

import argparse
import os
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import wavfile  # noqa: E402 (beside this script)

RATE = 48000
MODES = "ABCD"
SATURATIONS = (15, 40, 100)
# A frequency inside the band each mode drives: A the lows below 170 Hz, B the highs above 2 kHz,
# C the highs above 4 kHz, D the lows below 150 Hz.
BAND_FREQUENCY = {"A": 80.0, "B": 5000.0, "C": 8000.0, "D": 80.0}
PICTURES = ("modes-transfer.png", "modes-response.png", "modes-harmonics.png", "dry-wet-impulse.png")


def first_channel(path):
    """The first channel of a WAV file as float64."""
    return np.asarray(wavfile.read_first_channel(path), dtype=np.float64)


def db(x):
    return 20.0 * np.log10(np.maximum(np.abs(x), 1e-12))


class Signals:
    """The test signals, and where each part of them lies."""

    def __init__(self, folder, quick):
        self.folder = folder
        self.step_seconds = 0.05 if quick else 0.12
        self.levels = np.arange(-40.0, 0.1, 8.0 if quick else 2.0)
        self.sine_seconds = 0.6 if quick else 1.5
        self.fft_size = 8192 if quick else 32768
        self.impulse_at = RATE // 2
        self.paths = {}
        for mode in MODES:
            self._stepped_sine(mode)
        self._impulse("response-impulse", -40.0, 2 * RATE // 2)
        self._impulse("aligned-impulse", -6.0, RATE)
        t = np.arange(int(self.sine_seconds * RATE)) / RATE
        self._write("harmonic-sine", 10 ** (-6 / 20) * np.sin(2 * np.pi * 1000.0 * t))

    def _write(self, name, samples):
        path = os.path.join(self.folder, name + ".wav")
        wavfile.write_wav(path, samples, RATE)
        self.paths[name] = path

    def _stepped_sine(self, mode):
        step = int(self.step_seconds * RATE)
        t = np.arange(step * len(self.levels)) / RATE
        envelope = np.repeat(10 ** (self.levels / 20), step)
        self._write("transfer-" + mode, envelope * np.sin(2 * np.pi * BAND_FREQUENCY[mode] * t))

    def _impulse(self, name, level, frames):
        samples = np.zeros(frames)
        samples[self.impulse_at] = 10 ** (level / 20)
        self._write(name, samples)

    def step_peaks(self, samples):
        """The peak of the second half of each level step (where the envelope has settled)."""
        step = int(self.step_seconds * RATE)
        return np.array([np.max(np.abs(samples[i * step + step // 2:(i + 1) * step])) for i in range(len(self.levels))])


def render(tool, plugin, inputs, folder, settings):
    command = [tool, "--no-progress", "--quiet", *inputs, "--output", folder]
    if plugin:
        command += ["--plugin", plugin]
    for setting in settings:
        command += ["--set", setting]
    result = subprocess.run(command, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        sys.exit("plot-modes: the render tool failed: " + " ".join(command) + "\n" + result.stderr)


def measure(tool, plugin, signals, work):
    """Renders every signal at every mode and setting; returns {(mode, saturation): {signal: samples}}."""
    results = {}
    for mode in MODES:
        for saturation in SATURATIONS:
            folder = os.path.join(work, "%s-%d" % (mode, saturation))
            os.mkdir(folder)
            names = ["transfer-" + mode, "response-impulse", "harmonic-sine"]
            render(tool, plugin, [signals.paths[n] for n in names], folder,
                   ["Saturation Mode=" + mode, "Saturation=%d" % saturation])
            results[(mode, saturation)] = {n: first_channel(os.path.join(folder, n + ".wav")) for n in names}
    return results


def save(fig, title, path):
    if title:
        fig.suptitle(title)
    fig.tight_layout()
    fig.savefig(path, dpi=110)
    plt.close(fig)


def label_modes(axes, ylabel):
    """The y label and the legend of a row of one panel per mode."""
    axes[0].set_ylabel(ylabel)
    axes[0].legend(fontsize=8)


def plot_transfer(signals, results, path):
    fig, axes = plt.subplots(1, 4, figsize=(14, 3.8), sharey=True)
    for ax, mode in zip(axes, MODES):
        ax.plot(signals.levels, signals.levels, color="0.6", linestyle="--", linewidth=1, label="unity")
        for saturation in SATURATIONS:
            peaks = signals.step_peaks(results[(mode, saturation)]["transfer-" + mode])
            ax.plot(signals.levels, db(peaks), marker=".", label="Saturation %d %%" % saturation)
        ax.set_title("Mode %s, sine at %g Hz" % (mode, BAND_FREQUENCY[mode]))
        ax.set_xlabel("input peak (dBFS)")
        ax.grid(True, alpha=0.3)
    label_modes(axes, "output peak (dBFS)")
    save(fig, "Static transfer curve: output level against input level in the driven band", path)


def plot_response(signals, results, path):
    amplitude = 10 ** (-40 / 20)
    size = 8192
    start = signals.impulse_at - size // 2
    frequencies = np.fft.rfftfreq(size, 1.0 / RATE)
    keep = (frequencies >= 20) & (frequencies <= 20000)
    fig, axes = plt.subplots(1, 4, figsize=(14, 3.8), sharey=True)
    for ax, mode in zip(axes, MODES):
        for saturation in SATURATIONS:
            out = results[(mode, saturation)]["response-impulse"][start:start + size]
            response = db(np.fft.rfft(out) / amplitude)
            ax.semilogx(frequencies[keep], response[keep], label="Saturation %d %%" % saturation)
        ax.set_title("Mode %s" % mode)
        ax.set_xlabel("frequency (Hz)")
        ax.set_xlim(20, 20000)
        ax.grid(True, which="both", alpha=0.3)
    label_modes(axes, "gain (dB)")
    save(fig, "Frequency response at low level (impulse at -40 dBFS)", path)


def plot_harmonics(signals, results, path):
    size = signals.fft_size
    window = np.blackman(size)
    frequencies = np.fft.rfftfreq(size, 1.0 / RATE)
    fig, axes = plt.subplots(len(SATURATIONS), 4, figsize=(14, 7.5), sharex=True, sharey=True)
    for column, mode in enumerate(MODES):
        for row, saturation in enumerate(SATURATIONS):
            ax = axes[row][column]
            out = results[(mode, saturation)]["harmonic-sine"][-size:]
            # Scaled so that a full-scale sine shows 0 dBFS.
            spectrum = db(np.fft.rfft(out * window) * 2.0 / np.sum(window))
            ax.plot(frequencies / 1000.0, spectrum, linewidth=0.7)
            for harmonic in range(2, 21):
                ax.axvline(harmonic, color="0.85", linewidth=0.5, zorder=0)
            ax.set_xlim(0, 20)
            ax.set_ylim(-140, 5)
            ax.grid(True, axis="y", alpha=0.3)
            if row == 0:
                ax.set_title("Mode %s" % mode)
            if column == 0:
                ax.set_ylabel("Saturation %d %%\nlevel (dBFS)" % saturation)
            if row == len(SATURATIONS) - 1:
                ax.set_xlabel("frequency (kHz)")
    save(fig, "Harmonics of a 1 kHz sine at -6 dBFS (grey lines: its harmonics)", path)


def plot_impulse(tool, plugin, signals, work, path):
    source = signals.paths["aligned-impulse"]
    runs = {
        "dry (host bypass)": ["--host-bypass"],
        "wet, defaults (mode A, Saturation 0 %)": [],
        "wet, mode C, Saturation 60 %": ["--set", "Saturation Mode=C", "--set", "Saturation=60"],
    }
    fig, ax = plt.subplots(figsize=(9, 4))
    span = int(0.0012 * RATE)
    t = (np.arange(-span, span + 1)) / RATE * 1000.0
    for index, (label, extra) in enumerate(runs.items()):
        out = os.path.join(work, "impulse-%d.wav" % index)
        command = [tool, "--no-progress", "--quiet", source, "--output", out, *extra]
        if plugin:
            command += ["--plugin", plugin]
        result = subprocess.run(command, capture_output=True, text=True, check=False)
        if result.returncode != 0:
            sys.exit("plot-modes: the render tool failed: " + " ".join(command) + "\n" + result.stderr)
        samples = first_channel(out)
        ax.plot(t, samples[signals.impulse_at - span:signals.impulse_at + span + 1], label=label,
                linewidth=1.2 if index == 0 else 0.9)
    ax.axvline(0, color="0.6", linewidth=0.8, linestyle=":")
    ax.set_xlabel("time from the input impulse (ms)")
    ax.set_ylabel("sample value")
    ax.set_title("Dry and wet impulse (-6 dBFS), aligned by the reported latency of 512 frames")
    ax.legend(fontsize=8)
    ax.grid(True, alpha=0.3)
    save(fig, None, path)


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--render", default=os.path.join(root, "build/release/tools/render/cindermill-render"),
                        help="the render tool (default: the release build's)")
    parser.add_argument("--plugin", default="", help="the module (default: the render tool's default)")
    parser.add_argument("--output", default=os.path.join(root, "docs"), help="folder of the pictures (docs/)")
    parser.add_argument("--quick", action="store_true", help="fewer points, shorter signals")
    options = parser.parse_args()
    if not os.access(options.render, os.X_OK):
        sys.exit("plot-modes: no render tool at %s (build it, or give --render)" % options.render)
    os.makedirs(options.output, exist_ok=True)
    paths = [os.path.join(options.output, name) for name in PICTURES]
    for path in paths:
        if os.path.exists(path):
            os.remove(path)
    with tempfile.TemporaryDirectory(prefix="cindermill-plots-") as work:
        signals = Signals(work, options.quick)
        results = measure(options.render, options.plugin, signals, work)
        plot_transfer(signals, results, paths[0])
        plot_response(signals, results, paths[1])
        plot_harmonics(signals, results, paths[2])
        plot_impulse(options.render, options.plugin, signals, work, paths[3])
    missing = [p for p in paths if not os.path.isfile(p) or os.path.getsize(p) == 0]
    if missing:
        sys.exit("plot-modes: pictures missing: " + ", ".join(missing))
    for path in paths:
        print(path)


if __name__ == "__main__":
    main()
