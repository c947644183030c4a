#pragma once
// What cindermill-bench measures: an effect module loaded as a host loads it, either the VST 3 bundle
// (through the host kit's plug-in session) or the LV2 bundle (through lilv, as LV2 hosts load it).

#include "tools/hostkit/ParameterAssignment.h"
#include "tools/hostkit/PluginSession.h"

#include <memory>
#include <string>

namespace cindermill::bench {

// The effect's settings during a measurement.
struct EffectSettings {
    /// "Saturation" in percent.
    double saturation = 50.0;
    /// "Saturation Mode", 0 to 3.
    int mode = 0;
    bool hostBypass = false;
    /// Every block carries a change of Out Gain and of Saturation (a slow ride of both, see AutomationAt).
    bool automation = false;
    /// "Oversampling": 2, 4 or 8.
    int oversampling = 4;
    /// "Latency": false for "Fixed", true for "Minimum".
    bool minimumLatency = false;
    /// Further settings by title, applied after the others.
    std::vector<hostkit::ParameterAssignment> assignments;
};

/// The automation of a measurement at frame `frame`: Out Gain and Saturation (plain values) move along a
/// triangle of one second, -6 to +6 dB and 30 to 70 %, so that each block has a change of both.
struct AutomationPoint {
    double outGainDb;
    double saturation;
};
AutomationPoint AutomationAt(int64_t frame, double sampleRate);

/// "2x", "4x" or "8x"; "Fixed" or "Minimum", as the effect's value texts name them.
std::string OversamplingText(int factor);
const char* LatencyText(bool minimum);

class BenchTarget {
public:
    virtual ~BenchTarget() = default;

    // Sets the effect up (again) for a sample rate, a block size and a sample size, and activates it.
    virtual bool Configure(double sampleRate, int blockSize, hostkit::SampleSize sampleSize,
                           std::string& error) = 0;
    // Sets "Saturation", "Saturation Mode", "Oversampling", "Latency" and the host bypass, and lets them take
    // effect before the next block. A module without "Oversampling" or "Latency" runs only their defaults.
    virtual bool SetSettings(const EffectSettings& settings, std::string& error) = 0;
    // Copies frames interleaved stereo frames into the input buffers of the next block, and with automation
    // queues the block's changes (the host's work, not timed).
    virtual void WriteInput(const double* interleaved, int frames) = 0;
    // Processes frames frames (at most the configured block size); the only call that is timed.
    virtual bool ProcessBlock(int frames) = 0;
    [[nodiscard]] virtual int BlockSize() const = 0;
    // The library that was loaded.
    [[nodiscard]] virtual std::string LibraryPath() const = 0;
    // The plug-in: its URI (LV2) or its class name (VST 3).
    [[nodiscard]] virtual std::string PluginName() const = 0;
    // "VST 3" or "LV2".
    [[nodiscard]] virtual const char* FormatName() const = 0;
    [[nodiscard]] virtual bool SupportsSampleSize(hostkit::SampleSize size) const = 0;
    // Whether the effect has the "Oversampling" and "Latency" parameters.
    [[nodiscard]] virtual bool HasOversampling() const = 0;
};

// Whether path names an LV2 bundle (a folder with a manifest.ttl) rather than a VST 3 module.
bool IsLv2Bundle(const std::string& path);
// Whether text is a URI (a scheme, a colon, more) and no file of that name exists: an LV2 plug-in's URI.
bool IsPluginUri(const std::string& text);
// Loads the module at path in the format it is in: a VST 3 module, an LV2 bundle folder (its only plug-in,
// or its only stereo one among others), or an installed LV2 plug-in's URI. Null with a reason on failure.
std::unique_ptr<BenchTarget> OpenBenchTarget(const std::string& path, std::string& error);

} // namespace cindermill::bench
