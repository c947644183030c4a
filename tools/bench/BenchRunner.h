#pragma once
// Runs the measurements: one effect, set up anew for every combination of sample rate, sample size and
// block size, with each mode selected through its parameter.

#include "tools/bench/BenchOptions.h"
#include "tools/bench/BenchTarget.h"

#include <string>
#include <vector>

namespace cindermill::bench {

struct BenchCase {
    int mode = 0;
    int oversampling = 4;
    bool minimumLatency = false;
    hostkit::SampleSize sampleSize = hostkit::SampleSize::k32;
    double sampleRate = 48000.0;
    int blockSize = 512;
};

struct BenchResult {
    BenchCase benchCase;
    int64_t framesPerRun = 0;
    /// Nanoseconds per stereo frame of every repetition, in run order.
    std::vector<double> nsPerFrame;
    double medianNsPerFrame = 0.0;
    /// Audio seconds per processing second at the median.
    double realtimeFactor = 0.0;
    /// With a plug-in to compare with: its nanoseconds per frame, repetition by repetition alternating with
    /// the effect's, and their median.
    std::vector<double> otherNsPerFrame;
    double otherMedianNsPerFrame = 0.0;
};

/// The median of values (the mean of the middle two for an even count); 0 for none.
[[nodiscard]] double Median(std::vector<double> values);

/// Measures every combination of options. With other (may be null), each combination measures that
/// plug-in too, at its own defaults, with the same signal, sample rate, sample size and block size, one
/// repetition of each in turn. progress (may be null) is called after each one with the number done and
/// the total. False with a reason on failure.
bool RunBenchmarks(BenchTarget& target, BenchTarget* other, const BenchOptions& options,
                   std::vector<BenchResult>& results, void (*progress)(std::size_t done, std::size_t total),
                   std::string& error);

} // namespace cindermill::bench
