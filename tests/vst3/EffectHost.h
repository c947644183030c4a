#pragma once
// A small host for the integration tests: loads the built bundle once, creates and initialises effect
// instances through the factory, and runs blocks of audio through the processor face.

#include "tools/hostkit/EffectInstance.h"
#include "tools/hostkit/HostBlock.h"
#include "tools/hostkit/ModuleLoader.h"
#include "tools/hostkit/ParameterChanges.h"
#include "tools/hostkit/SignalGenerator.h"

#include <string>
#include <vector>

namespace cindermill::test {

inline constexpr vst3::ParamID kProgramChangeId = 0x70727374; // 'prst'
inline constexpr vst3::ParamID kHostBypassId = 0x62706173;    // 'bpas'
inline constexpr vst3::ParamID kInGainId = 0;
inline constexpr vst3::ParamID kOutGainId = 1;
inline constexpr vst3::ParamID kSaturationId = 2;
inline constexpr vst3::ParamID kBypassId = 3;
inline constexpr vst3::ParamID kModeId = 4;
inline constexpr vst3::ParamID kMixId = 5;
inline constexpr vst3::ParamID kAutoGainId = 6;
inline constexpr vst3::ParamID kOversamplingId = 7;
inline constexpr vst3::ParamID kLatencyId = 8;
inline constexpr vst3::ParamID kLatencyModeId = 8;
inline constexpr int kLatency = 512;
inline constexpr int kPresetCount = 20;

// The bundle, loaded on first use and kept for the whole test run.
const hostkit::ModuleLoader& Bundle();
// Its factory; null (with the reason in error) when the bundle cannot be loaded.
vst3::IPluginFactory* BundleFactory(std::string& error);

// The effect's class identifier, as the test expects it.
const vst3::Uid& EffectClassId();

// One effect instance of the bundle's effect class, with its faces.
struct EffectInstance : hostkit::EffectInstance {
    // Creates the instance and asks it for its faces; false when anything is missing.
    bool Create();
    // Create, then initialize with a host application of the given name.
    bool CreateInitialized(const std::string& hostName = "Cindermill Test Host");
};

// Two channels of samples.
struct Stereo {
    std::vector<double> left;
    std::vector<double> right;

    explicit Stereo(std::size_t frames = 0, double fill = 0.0) : left(frames, fill), right(frames, fill) {}
    [[nodiscard]] std::size_t Frames() const { return left.size(); }
};

// A signal of the generator, its two channels apart.
Stereo Generated(const hostkit::SignalSettings& settings);

// Scales signal to an RMS level (dBFS, both channels together).
void ScaleToRms(Stereo& signal, double rmsDb);

// A parameter's plain value, as a host sets it.
struct PlainSetting {
    vst3::ParamID id;
    double plain;
};

// Adds the settings to changes, each normalised by the effect's controller as a host does.
void AddPlainChanges(const EffectInstance& effect, const std::vector<PlainSetting>& settings,
                     hostkit::ParameterChanges& changes);

// Plays input through a prepared processor in blocks, after warmUp frames of silence (so that the
// start-up fade is over when it begins), and returns the output aligned with the input (kLatency taken off).
Stereo PlayAligned(vst3::IAudioProcessor& processor, const Stereo& input, int warmUp, int blockSize,
                   vst3::int32 sampleSize);

// One stereo block as a host hands it over.
template <class Sample>
using HostBlock = hostkit::HostBlock<Sample>;

// A sine on both channels (right at half the frequency), amplitude 0.5.
Stereo TestSignal(std::size_t frames, double sampleRate);

// Runs one block of input.Frames() samples through a stereo input and a stereo output bus in the given
// sample size (32-bit buffers hold the input rounded to float), and returns the output.
Stereo RunBlock(vst3::IAudioProcessor& processor, const Stereo& input,
                vst3::int32 sampleSize = vst3::kSample32, vst3::IParameterChanges* changes = nullptr);

// Runs input through in blocks of at most blockSize samples and returns the joined output.
Stereo RunInBlocks(vst3::IAudioProcessor& processor, const Stereo& input, int blockSize,
                   vst3::int32 sampleSize = vst3::kSample32);

// A process call with parameter changes and no audio (numSamples 0, no buses).
vst3::tresult Flush(vst3::IAudioProcessor& processor, vst3::IParameterChanges* changes);

// The UTF-8 form of a UTF-16 field.
std::string Text(const vst3::char16* text);

} // namespace cindermill::test
