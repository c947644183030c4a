#pragma once
// Changes made while audio plays, as a host and its user make them, and what a listener would accept:
// the cases both formats run through their built modules, and the one measure of each case's output.
// A steady sine plays through the effect (Saturation 50 %, mode A); a case changes something at kAt (or
// from kAt on), and the output must stay finite, step by no more than 1.5 times the larger steady step
// of the settings before and after, never fall below 90 % of the quieter steady level over a 256-sample
// window, and once settled play what an effect set that way from the start plays. A format's test gives
// ExpectEveryLiveChangeHeardCleanly its way to play a case and to play fixed settings; the loop over the
// cases, the references and the measure are here.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace cindermill::test {

inline constexpr double kLiveRate = 48000.0;
// The change (or the first of a series) comes here: the start-up fade is long over.
inline constexpr int kAt = 14000;
// From here the start-up fade is over and the filters are full.
inline constexpr int kLiveSteadyFrom = 6000;
// Every crossfade and ramp is over this long after the last change.
inline constexpr int kLiveSettle = 3000;

enum class LiveChange {
    kSameState,    // the host restores the state it saved a moment ago
    kOtherState,   // the host restores a state of other settings
    kProgram,      // a program change to the factory preset (other settings)
    kPresetFile,   // a preset file with a state of other settings
    kModeSeries,   // a change of mode every `spacing` samples
    kModeRamp,     // the host automates the mode from A to D along a line over 40 ms
    kGainJump,     // Out Gain from -24 to +24 dB at once, at a sample offset inside a block
    kReactivation, // deactivated and activated again
};

struct LiveCase {
    const char* name;
    LiveChange change;
    int spacing = 0; // kModeSeries
};

inline const LiveCase kLiveCases[] = {
    {"state of the same settings", LiveChange::kSameState},
    {"state of other settings", LiveChange::kOtherState},
    {"program change", LiveChange::kProgram},
    {"preset with state", LiveChange::kPresetFile},
    {"mode every 64 samples", LiveChange::kModeSeries, 64},
    {"mode every 600 samples", LiveChange::kModeSeries, 600},
    {"mode every 800 samples", LiveChange::kModeSeries, 800},
    {"mode every 1100 samples", LiveChange::kModeSeries, 1100},
    {"host ramp of the mode from A to D", LiveChange::kModeRamp},
    {"Out Gain jump mid-block", LiveChange::kGainJump},
    {"reactivation", LiveChange::kReactivation},
};

inline constexpr int kModeChanges = 12;
inline constexpr int kRampFrames = 1920; // 40 ms
// The modes a series steps through, as plain values.
inline constexpr double kSeriesModes[] = {2.0, 1.0, 3.0, 0.0};

// Settings as plain values by parameter index: In Gain, Out Gain, Saturation, Bypass, Saturation Mode.
using LiveSettings = std::array<double, 5>;
inline constexpr LiveSettings kLiveDefaults = {0.0, 0.0, 0.0, 0.0, 0.0};
// What every case starts from: Saturation 50 %, mode A.
inline constexpr LiveSettings kLiveStart = {0.0, 0.0, 50.0, 0.0, 0.0};
// The other settings of the state, program and preset cases.
inline constexpr LiveSettings kOtherSettings = {6.0, -3.0, 80.0, 0.0, 2.0};
// The block (or run) lengths every case is played at.
inline constexpr int kLiveBlockSizes[] = {1, 64, 333, 4096};

// The sample of the last change of a case.
inline int LastChangeAt(const LiveCase& c) {
    switch (c.change) {
    case LiveChange::kModeSeries:
        return kAt + (kModeChanges - 1) * c.spacing;
    case LiveChange::kModeRamp:
        return kAt + kRampFrames;
    default:
        return kAt;
    }
}

// Frames played in a case: whole blocks of the largest size, with room to settle.
inline int LiveFrames(const LiveCase& c) {
    const int needed = LastChangeAt(c) + kLiveSettle + 8000;
    return (needed + 4095) / 4096 * 4096;
}

// The mode value (plain) in force at sample `at` of a mode series or ramp; -1 before it starts.
inline double SeriesModeAt(const LiveCase& c, int at) {
    if (at < kAt) {
        return 0.0;
    }
    const int k = std::min((at - kAt) / c.spacing, kModeChanges - 1);
    return kSeriesModes[k % 4];
}

// The settings a case starts from: the Out Gain jump starts low.
inline LiveSettings LiveStartSettings(const LiveCase& c) {
    LiveSettings settings = kLiveStart;
    if (c.change == LiveChange::kGainJump) {
        settings[1] = -24.0;
    }
    return settings;
}

// The settings a case ends with, which its reference plays from the start.
inline LiveSettings LiveEndSettings(const LiveCase& c) {
    LiveSettings settings = kLiveStart;
    switch (c.change) {
    case LiveChange::kOtherState:
    case LiveChange::kPresetFile:
        settings = kOtherSettings;
        break;
    case LiveChange::kProgram:
        settings = kLiveDefaults;
        break;
    case LiveChange::kModeSeries:
        settings[4] = SeriesModeAt(c, LastChangeAt(c));
        break;
    case LiveChange::kModeRamp:
        settings[4] = 3.0;
        break;
    case LiveChange::kGainJump:
        settings[1] = 24.0;
        break;
    default:
        break;
    }
    return settings;
}

inline double LiveSine(int i) {
    return 0.3 * std::sin(2.0 * std::numbers::pi * 440.0 * i / kLiveRate);
}

struct LiveLevel {
    double step = 0.0; // largest sample-to-sample change
    double rms = 0.0;
};

inline LiveLevel MeasureLive(const std::vector<double>& x, int from, int to) {
    LiveLevel level;
    double energy = 0.0;
    for (int i = std::max(from, 1); i < to; ++i) {
        const auto k = static_cast<std::size_t>(i);
        level.step = std::max(level.step, std::abs(x[k] - x[k - 1]));
        energy += x[k] * x[k];
    }
    level.rms = std::sqrt(energy / std::max(1, to - from));
    return level;
}

// The listener's measure of a case's left output: changedAt is the first sample the change can be heard
// at (the block it came in), reference the output of an effect set up as the case ends. A reactivation is
// a restart: from changedAt on it must be exactly the reference (a new instance fed from there), and only
// finite before.
// involved: the steady levels of the settings a series passes through (empty for the other cases).
inline void ExpectHeardCleanly(const LiveCase& c, const std::vector<double>& out,
                               const std::vector<double>& reference, int changedAt,
                               const std::vector<LiveLevel>& involved, const std::string& label) {
    SCOPED_TRACE(label);
    const int frames = static_cast<int>(out.size());
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(std::isfinite(out[static_cast<std::size_t>(i)])) << i;
    }
    if (c.change == LiveChange::kReactivation) {
        for (int i = changedAt; i < frames; ++i) {
            ASSERT_EQ(out[static_cast<std::size_t>(i)], reference[static_cast<std::size_t>(i - changedAt)])
                << "sample " << i << " after reactivation";
        }
        return;
    }
    // A host operation waits for the next block; a port change of a block-rate format comes at the start
    // of the run it falls in, earlier.
    const int settled = LastChangeAt(c) + kLiveSettle + std::max(0, changedAt - kAt);
    const LiveLevel before = MeasureLive(out, kLiveSteadyFrom, changedAt);
    const LiveLevel after = MeasureLive(out, settled, frames);
    // The steady steps of every setting passed through (a series visits all four modes).
    double largestStep = std::max(before.step, after.step);
    double lowestRms = std::min(before.rms, after.rms);
    for (const LiveLevel& level : involved) {
        largestStep = std::max(largestStep, level.step);
        lowestRms = std::min(lowestRms, level.rms);
    }
    const LiveLevel changing = MeasureLive(out, changedAt, settled);
    double quietest = 1e9;
    for (int from = kLiveSteadyFrom; from + 256 <= frames; from += 16) {
        quietest = std::min(quietest, MeasureLive(out, from, from + 256).rms);
    }
    double settledError = 0.0;
    for (int i = settled; i < frames; ++i) {
        settledError = std::max(settledError, std::abs(out[static_cast<std::size_t>(i)] -
                                                       reference[static_cast<std::size_t>(i)]));
    }
    EXPECT_LE(changing.step, 1.5 * largestStep) << "steps: steady " << largestStep;
    EXPECT_GE(quietest, 0.9 * lowestRms) << "steady RMS " << lowestRms;
    EXPECT_LE(settledError, 1e-6) << "settled RMS " << after.rms;
    std::printf(
        "%-36s: largest step %.2f times the steady one, quietest window %.0f %%, settled within %.1e\n",
        c.name, changing.step / largestStep, 100.0 * quietest / lowestRms, settledError);
}

// Every case at every block size through one format, each measured by ExpectHeardCleanly.
//   playCase(c, blockSize, changedAt) plays the case and sets changedAt to the first sample at which the
//     change can be heard;
//   play(settings, blockSize, from, frames) plays the sine from sample `from` up to `frames` through a new
//     instance with the settings from its start;
//   label(blockSize) says how the case was played ("runs of 64", ...).
// The reference of a case is an instance with its end settings (for a reactivation, a new instance fed
// from changedAt on).
template <class PlayCase, class Play, class Label>
void ExpectEveryLiveChangeHeardCleanly(PlayCase playCase, Play play, Label label) {
    // The steady levels of the four modes, for the cases that pass through them all.
    std::vector<LiveLevel> modes;
    for (const double mode : kSeriesModes) {
        LiveSettings settings = kLiveStart;
        settings[4] = mode;
        modes.push_back(MeasureLive(play(settings, 512, 0, 16384), kLiveSteadyFrom, 16384));
    }
    for (const int blockSize : kLiveBlockSizes) {
        for (const LiveCase& c : kLiveCases) {
            int changedAt = 0;
            const std::vector<double> out = playCase(c, blockSize, changedAt);
            const int from = c.change == LiveChange::kReactivation ? changedAt : 0;
            const std::vector<double> reference = play(LiveEndSettings(c), blockSize, from, LiveFrames(c));
            const bool series = c.change == LiveChange::kModeSeries || c.change == LiveChange::kModeRamp;
            ExpectHeardCleanly(c, out, reference, changedAt, series ? modes : std::vector<LiveLevel>{},
                               std::string(c.name) + ", " + label(blockSize));
        }
    }
}

} // namespace cindermill::test
