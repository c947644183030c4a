#pragma once
// A small host for the integration tests: loads the built bundle once, creates and initialises effect
// instances through the factory, and runs blocks of audio through the processor face.

#include "tools/hostkit/HostApplication.h"
#include "tools/hostkit/ModuleLoader.h"
#include "tools/hostkit/ParameterChanges.h"
#include "vst3/sdk/AudioProcessor.h"
#include "vst3/sdk/Component.h"
#include "vst3/sdk/EditController.h"
#include "vst3/sdk/FObject.h"
#include "vst3/sdk/Units.h"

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
inline constexpr int kLatency = 512;
inline constexpr int kPresetCount = 20;

// The bundle, loaded on first use and kept for the whole test run.
const hostkit::ModuleLoader& Bundle();
// Its factory; null (with the reason in error) when the bundle cannot be loaded.
vst3::IPluginFactory* BundleFactory(std::string& error);

// The effect's class identifier, as the test expects it.
const vst3::Uid& EffectClassId();

// One effect instance with its faces.
struct EffectInstance {
    EffectInstance() = default;
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;
    // Terminates (when initialised) and releases every face.
    ~EffectInstance();

    // Creates the instance and asks it for its faces; false when anything is missing.
    bool Create();
    // Create, then initialize with a host application of the given name.
    bool CreateInitialized(const std::string& hostName = "Cindermill Test Host");
    // Stereo buses, all buses active, the set-up, then setActive(true). Result of setupProcessing.
    vst3::tresult Prepare(double sampleRate, int maxBlock, vst3::int32 sampleSize = vst3::kSample32);

    vst3::RefPtr<vst3::IComponent> component;
    vst3::RefPtr<vst3::IAudioProcessor> processor;
    vst3::RefPtr<vst3::IEditController> controller;
    vst3::RefPtr<vst3::IUnitInfo> units;
    vst3::RefPtr<hostkit::HostApplication> host;
    bool initialized = false;
};

// Two channels of samples.
struct Stereo {
    std::vector<double> left;
    std::vector<double> right;

    explicit Stereo(std::size_t frames = 0, double fill = 0.0) : left(frames, fill), right(frames, fill) {}
    [[nodiscard]] std::size_t Frames() const { return left.size(); }
};

// One stereo block as a host hands it over: input and output buffers of one sample size, the two buses
// pointing at them, and the process data for frames samples (no parameter changes).
template <class Sample>
struct HostBlock {
    HostBlock(std::size_t frames, Sample inputFill, Sample outputFill) {
        for (int c = 0; c < 2; ++c) {
            in[c].assign(frames, inputFill);
            out[c].assign(frames, outputFill);
            inPointers[c] = in[c].data();
            outPointers[c] = out[c].data();
        }
        inBus.numChannels = 2;
        outBus.numChannels = 2;
        if constexpr (sizeof(Sample) == 4) {
            inBus.channelBuffers32 = inPointers;
            outBus.channelBuffers32 = outPointers;
        } else {
            inBus.channelBuffers64 = inPointers;
            outBus.channelBuffers64 = outPointers;
        }
        data.processMode = vst3::kRealtime;
        data.symbolicSampleSize = sizeof(Sample) == 4 ? vst3::kSample32 : vst3::kSample64;
        data.numSamples = static_cast<vst3::int32>(frames);
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
    }
    HostBlock(const HostBlock&) = delete;
    HostBlock& operator=(const HostBlock&) = delete;

    std::vector<Sample> in[2];
    std::vector<Sample> out[2];
    Sample* inPointers[2] = {};
    Sample* outPointers[2] = {};
    vst3::AudioBusBuffers inBus{};
    vst3::AudioBusBuffers outBus{};
    vst3::ProcessData data{};
};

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
