#pragma once
// The benchmark's reports: a table for people and JSON for scripts.

#include "tools/bench/BenchRunner.h"

#include <string>
#include <vector>

namespace cindermill::bench {

struct BenchContext {
    std::string module;
    /// The instruction set the effect's engine runs on this processor ("sse2", "avx2", "avx512").
    std::string instructionSet;
    const BenchOptions* options = nullptr;
    /// The plug-in compared with (its library, its URI or class name, its format); module empty for none.
    std::string otherModule;
    std::string otherPlugin;
    std::string otherFormat;
    double totalSeconds = 0.0;
};

/// How the effect compares with the other plug-in: "N.NN times faster" or "N.NN times slower".
[[nodiscard]] std::string ComparisonText(double nsPerFrame, double otherNsPerFrame);

[[nodiscard]] std::string BenchTable(const BenchContext& context, const std::vector<BenchResult>& results);

/// {"tool", "module", "instruction_set", "quick", "repetitions", "seconds_per_repetition", "saturation",
///  "results": [{"mode", "oversampling", "latency" ("Fixed" or "Minimum"), "precision", "sample_rate",
///  "block_size", "frames_per_run",
///               "ns_per_sample" (median), "realtime_factor" (median), "ns_per_sample_runs": [...]}]}
/// With a plug-in compared: "compare": {"module", "plugin", "format"} before "results", and in each result
/// "compare_ns_per_sample" (median), "compare_ns_per_sample_runs" and "speed_ratio" (the other's median
/// over the effect's: above 1 the effect is faster).
[[nodiscard]] std::string BenchJson(const BenchContext& context, const std::vector<BenchResult>& results);

} // namespace cindermill::bench
