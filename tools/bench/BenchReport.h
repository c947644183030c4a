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
    double totalSeconds = 0.0;
};

[[nodiscard]] std::string BenchTable(const BenchContext& context, const std::vector<BenchResult>& results);

/// {"tool", "module", "instruction_set", "quick", "repetitions", "seconds_per_repetition", "saturation",
///  "results": [{"mode", "oversampling", "latency" ("Fixed" or "Minimum"), "precision", "sample_rate",
///  "block_size", "frames_per_run",
///               "ns_per_sample" (median), "realtime_factor" (median), "ns_per_sample_runs": [...]}]}
[[nodiscard]] std::string BenchJson(const BenchContext& context, const std::vector<BenchResult>& results);

} // namespace cindermill::bench
