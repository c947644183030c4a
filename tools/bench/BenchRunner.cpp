/*
 * Times a plug-in over the combinations of rate, sample size, block size, oversampling, latency
 * and mode, optionally alternating with a second plug-in. A target is configured once per rate,
 * sample size and block size; the inner loops then change only the effect's settings, warm up and
 * run the repetitions. Measurement loops a shared noise signal through a target and clocks the
 * process calls alone. The first failure ends the run, leaving the combinations completed so far
 * in results.
 */
#include "tools/bench/BenchRunner.h"

#include "tools/hostkit/SignalGenerator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace cindermill::bench {

namespace {

// Audio processed before each measured combination (filters and caches settle).
constexpr double kWarmUpSeconds = 0.05;
// Wall-clock time spent processing before the first combination, so that the processor has left its
// idle clock speed when measuring starts.
constexpr auto kFirstWarmUp = std::chrono::milliseconds(250);
// Length of the looped signal; the loop wraps after this much audio.
constexpr double kSignalSeconds = 1.0;

// One second of stereo noise at -12 dBFS, played in a loop.
std::vector<double> MakeSignal(double sampleRate) {
    hostkit::SignalSettings settings;
    settings.kind = hostkit::SignalKind::kNoise;
    settings.sampleRate = sampleRate;
    settings.channels = 2;
    settings.frames = static_cast<int64_t>(sampleRate * kSignalSeconds);
    settings.levelDb = -12.0;
    hostkit::SignalGenerator generator(settings);
    // Two interleaved values per frame: 88200 doubles at 44100 Hz.
    std::vector<double> signal(static_cast<std::size_t>(settings.frames) * 2);
    std::string error;
    generator.Read(signal.data(), settings.frames, error);
    return signal;
}

// Plays the loop through one target and remembers its position, so a run continues where the
// previous one stopped. It keeps references, so the target and the signal must outlive it.
class Measurement {
public:
    Measurement(BenchTarget& target, const std::vector<double>& signal)
        : mTarget(target), mSignal(signal), mFrames(static_cast<int64_t>(signal.size() / 2)) {}

    // Processes frames frames; returns the nanoseconds spent inside the process calls, or -1.
    double Run(int64_t frames) {
        const int block = mTarget.BlockSize();
        std::chrono::steady_clock::duration spent{};
        for (int64_t done = 0; done < frames;) {
            // A block ends early at the end of the request or of the loop. With 44100 frames and
            // blocks of 4096, ten full blocks reach frame 40960, the next holds the remaining
            // 3140, and the one after starts at frame 0 again.
            const int count =
                static_cast<int>(std::min<int64_t>({block, frames - done, mFrames - mPosition}));
            mTarget.WriteInput(mSignal.data() + mPosition * 2, count);
            // The clock covers ProcessBlock alone; copying the input and queueing automation in
            // WriteInput stay outside the figure.
            const auto start = std::chrono::steady_clock::now();
            const bool ok = mTarget.ProcessBlock(count);
            spent += std::chrono::steady_clock::now() - start;
            if (!ok) {
                return -1.0;
            }
            done += count;
            // A block never crosses the end of the loop, so the remainder is exactly 0 when the
            // end is reached.
            mPosition = (mPosition + count) % mFrames;
        }
        return std::chrono::duration<double, std::nano>(spent).count();
    }

private:
    BenchTarget& mTarget;
    const std::vector<double>& mSignal;
    int64_t mFrames;
    int64_t mPosition = 0;
};

} // namespace

// Sorts its own copy, so the caller's run order survives for the report. The values 3, 1, 2 give
// 2, and 4, 1, 3, 2 give 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

bool RunBenchmarks(BenchTarget& target, BenchTarget* other, const BenchOptions& options,
                   std::vector<BenchResult>& results, void (*progress)(std::size_t done, std::size_t total),
                   std::string& error) {
    results.clear();
    // Checks both plug-ins against the requested sizes before measuring starts, so an unsupported
    // size is not discovered halfway through. A null other is skipped.
    for (BenchTarget* measured : {&target, other}) {
        for (const hostkit::SampleSize size : options.sampleSizes) {
            if (measured != nullptr && !measured->SupportsSampleSize(size)) {
                error = std::string("the ") + (measured == other ? "compared " : "") +
                        measured->FormatName() + " module cannot process " +
                        (size == hostkit::SampleSize::k64 ? "64" : "32") +
                        "-bit samples (use --precisions 32)";
                return false;
            }
        }
    }
    std::vector<int> factors = options.oversampling;
    std::vector<bool> latencies = options.minimumLatency;
    // Such a module is measured once, as 4x and "Fixed", the pair that the targets accept without
    // those parameters. If the command line named factors or latencies they stay, and SetSettings
    // reports the missing parameters.
    if (!target.HasOversampling() && !options.oversamplingGiven) {
        factors = {4};
        latencies = {false};
    }
    // Counted after the lists were reduced, so progress ends at the total. The default options
    // give 3 * 2 * 3 * 4 * 3 * 2 = 432 combinations, or 72 without the oversampling parameters.
    const std::size_t total = options.sampleRates.size() * options.sampleSizes.size() *
                              options.blockSizes.size() * options.modes.size() * factors.size() *
                              latencies.size();
    const auto failed = [&error, &target](const BenchTarget& which) {
        error = std::string(&which == &target ? "the effect" : "the compared plug-in") +
                " failed to process a block";
        return false;
    };
    for (const double rate : options.sampleRates) {
        const std::vector<double> signal = MakeSignal(rate);
        for (const hostkit::SampleSize size : options.sampleSizes) {
            for (const int block : options.blockSizes) {
                if (!target.Configure(rate, block, size, error)) {
                    return false;
                }
                if (other != nullptr && !other->Configure(rate, block, size, error)) {
                    error = "the compared plug-in: " + error;
                    return false;
                }
                // Created after Configure, so both plug-ins start each configuration at the
                // beginning of the same signal.
                Measurement measurement(target, signal);
                std::optional<Measurement> otherMeasurement;
                if (other != nullptr) {
                    otherMeasurement.emplace(*other, signal);
                }
                // Still empty only before the first combination is finished. This runs before
                // SetSettings, at whatever settings the plug-ins hold, and its times are
                // discarded.
                if (results.empty()) {
                    const auto start = std::chrono::steady_clock::now();
                    while (std::chrono::steady_clock::now() - start < kFirstWarmUp) {
                        if (measurement.Run(block) < 0.0) {
                            return failed(target);
                        }
                        if (otherMeasurement && otherMeasurement->Run(block) < 0.0) {
                            return failed(*other);
                        }
                    }
                }
                for (const int factor : factors) {
                    for (const bool minimum : latencies) {
                        for (const int mode : options.modes) {
                            EffectSettings settings;
                            settings.saturation = options.saturation;
                            settings.mode = mode;
                            settings.hostBypass = options.hostBypass;
                            settings.automation = options.automation;
                            settings.oversampling = factor;
                            settings.minimumLatency = minimum;
                            settings.assignments = options.assignments;
                            // Only the effect receives settings; the compared plug-in gets none
                            // and so stays at its defaults.
                            if (!target.SetSettings(settings, error)) {
                                return false;
                            }
                            BenchResult result;
                            result.benchCase = {mode, factor, minimum, size, rate, block};
                            // At least one frame, because the times below are divided by this
                            // count. Two seconds at 44100 Hz are 88200 frames.
                            result.framesPerRun = std::max<int64_t>(1, std::llround(options.seconds * rate));
                            // At 48000 Hz this is 2400 frames, run after the settings changed so
                            // that the transition is not timed.
                            const int64_t warmUp = std::llround(kWarmUpSeconds * rate);
                            if (measurement.Run(warmUp) < 0.0) {
                                return failed(target);
                            }
                            if (otherMeasurement && otherMeasurement->Run(warmUp) < 0.0) {
                                return failed(*other);
                            }
                            for (int run = 0; run < options.repetitions; ++run) {
                                // The two plug-ins take turns within the loop, so a slow drift in
                                // processor speed or load reaches both about equally.
                                const double nanoseconds = measurement.Run(result.framesPerRun);
                                if (nanoseconds < 0.0) {
                                    return failed(target);
                                }
                                result.nsPerFrame.push_back(nanoseconds /
                                                            static_cast<double>(result.framesPerRun));
                                if (otherMeasurement) {
                                    const double otherNanoseconds =
                                        otherMeasurement->Run(result.framesPerRun);
                                    if (otherNanoseconds < 0.0) {
                                        return failed(*other);
                                    }
                                    result.otherNsPerFrame.push_back(
                                        otherNanoseconds / static_cast<double>(result.framesPerRun));
                                }
                            }
                            // Without a compared plug-in the second list is empty and its median
                            // is 0.
                            result.medianNsPerFrame = Median(result.nsPerFrame);
                            result.otherMedianNsPerFrame = Median(result.otherNsPerFrame);
                            // One second of audio costs median times rate nanoseconds: 100 ns per
                            // frame at 48000 Hz is 4.8 ms, a factor of about 208.
                            result.realtimeFactor =
                                result.medianNsPerFrame > 0.0 ? 1e9 / (result.medianNsPerFrame * rate) : 0.0;
                            results.push_back(std::move(result));
                            if (progress != nullptr) {
                                progress(results.size(), total);
                            }
                        }
                    }
                }
            }
        }
    }
    return true;
}

} // namespace cindermill::bench
