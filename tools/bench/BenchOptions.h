#pragma once
// What cindermill-bench measures and how it reports.

#include "tools/hostkit/ParameterAssignment.h"
#include "tools/hostkit/PluginSession.h"

#include <string>
#include <vector>

namespace cindermill::bench {

struct BenchOptions {
    /// Module path (a VST 3 module, or an LV2 bundle folder); empty: the default module.
    std::string plugin;
    /// A plug-in to measure in the same run at its own defaults (a VST 3 module, an LV2 bundle folder or an
    /// LV2 plug-in's URI); empty for none.
    std::string compare;
    bool quick = false;
    /// Where the JSON report goes: a file, "-" for stdout, empty for none.
    std::string json;
    int repetitions = 5;
    /// Audio processed per repetition.
    double seconds = 2.0;
    /// "Saturation" during the measurement (percent).
    double saturation = 50.0;
    /// Measure with the host bypass on.
    bool hostBypass = false;
    /// Automate Out Gain and Saturation in every block, as a host plays back a slow ride of both.
    bool automation = false;
    /// Further settings (--set NAME=VALUE, in order), as the render tool takes them: VST 3 modules only.
    std::vector<hostkit::ParameterAssignment> assignments;
    std::vector<int> modes{0, 1, 2, 3};
    /// "Oversampling" factors, and "Latency" settings (false "Fixed", true "Minimum").
    std::vector<int> oversampling{2, 4, 8};
    std::vector<bool> minimumLatency{false, true};
    /// Whether the command line chose factors or latency settings (else a module without the "Oversampling"
    /// and "Latency" parameters is measured at its one setting).
    bool oversamplingGiven = false;
    std::vector<hostkit::SampleSize> sampleSizes{hostkit::SampleSize::k32, hostkit::SampleSize::k64};
    /// Whether the command line chose the sample sizes (else an LV2 module is measured in 32 bits only).
    bool sampleSizesGiven = false;
    std::vector<double> sampleRates{44100.0, 48000.0, 96000.0};
    std::vector<int> blockSizes{64, 512, 4096};
};

} // namespace cindermill::bench
