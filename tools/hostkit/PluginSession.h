#pragma once
// One effect instance of a VST 3 module, driven as a host drives it: the module is loaded through
// its exported entry functions, the effect class is created from the factory and initialised, the
// buses, sample rate, block size and sample size are set up, and audio is processed block by block
// with parameter changes queued for the next block. State is exchanged through memory streams.

#include "tools/hostkit/ComponentHandler.h"
#include "tools/hostkit/EffectInstance.h"
#include "tools/hostkit/HostApplication.h"
#include "tools/hostkit/HostBlock.h"
#include "tools/hostkit/ModuleLoader.h"
#include "tools/hostkit/ParameterChanges.h"
#include "vst3/sdk/FObject.h"
#include "vst3/sdk/Vst3.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace cindermill::hostkit {

struct ClassDescription {
    std::string name;
    std::string category;
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
    std::string classId; // 32 hexadecimal digits
    vst3::Uid uid;
    int32_t cardinality = 0;
    uint32_t classFlags = 0;
};

struct FactoryDescription {
    std::string vendor;
    std::string url;
    std::string email;
    int32_t flags = 0;
    std::vector<ClassDescription> classes;
};

struct ParameterDescription {
    vst3::ParamID id = 0;
    std::string title;
    std::string units;
    int32_t stepCount = 0;
    double defaultNormalized = 0.0;
    int32_t flags = 0;
    /// Plain values at the ends of the normalised range.
    double minimum = 0.0;
    double maximum = 1.0;

    [[nodiscard]] bool IsHostBypass() const { return (flags & vst3::ParameterInfo::kIsBypass) != 0; }
    [[nodiscard]] bool IsProgramChange() const {
        return (flags & vst3::ParameterInfo::kIsProgramChange) != 0;
    }
};

enum class SampleSize { k32, k64 };

struct ProcessConfig {
    double sampleRate = 48000.0;
    int channels = 2;
    int maxBlockSize = 512;
    SampleSize sampleSize = SampleSize::k32;
    int32_t processMode = vst3::kOffline;
};

class PluginSession {
public:
    PluginSession() = default;
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;
    /// Stops processing, terminates and releases the effect, unloads the module.
    ~PluginSession();

    /// Loads the module at path (a .vst3 bundle or library), creates its first audio effect class and
    /// initialises it. False with a reason on any failure; nothing stays loaded then.
    bool Load(const std::string& path, const std::string& hostName, std::string& error);
    void Unload() noexcept;

    [[nodiscard]] const FactoryDescription& Factory() const { return mFactory; }
    /// The class that was instantiated.
    [[nodiscard]] const ClassDescription& EffectClass() const { return mFactory.classes[mClassIndex]; }
    [[nodiscard]] const std::string& LibraryPath() const { return mLoader.LibraryPath(); }

    /// The parameters the controller announces, in its order.
    [[nodiscard]] const std::vector<ParameterDescription>& Parameters() const { return mParameters; }
    /// The parameter with identifier id, or null.
    [[nodiscard]] const ParameterDescription* FindParameter(vst3::ParamID id) const;
    /// The controller's text for a normalised value, or the plain value when it gives none.
    [[nodiscard]] std::string ValueText(vst3::ParamID id, double normalized) const;
    [[nodiscard]] double PlainToNormalized(vst3::ParamID id, double plain) const;
    [[nodiscard]] double NormalizedToPlain(vst3::ParamID id, double normalized) const;
    [[nodiscard]] double CurrentNormalized(vst3::ParamID id) const;

    /// Presets of the module's program list (names in order); empty when it offers none.
    [[nodiscard]] std::vector<std::string> PresetNames() const;

    /// Buses, processing set-up, activation. Any earlier configuration is stopped first.
    bool Configure(const ProcessConfig& config, std::string& error);
    [[nodiscard]] const ProcessConfig& Config() const { return mConfig; }
    [[nodiscard]] uint32_t LatencySamples() const;
    [[nodiscard]] uint32_t TailSamples() const;
    /// Names and channel counts of the audio buses (direction kInput or kOutput).
    [[nodiscard]] std::vector<std::pair<std::string, int>> AudioBuses(vst3::BusDirection direction) const;

    /// Queues a change for the next processed block, at a sample offset into it (0: before its audio).
    bool QueueChange(vst3::ParamID id, double normalized, vst3::int32 sampleOffset = 0);
    /// Runs a block of zero frames so that queued changes take effect now.
    bool ApplyQueuedChanges(std::string& error);

    /// Copies frames interleaved frames into the input buffers of the next block (converted to the
    /// configured sample size). frames must not exceed the configured block size.
    void WriteInput(const double* interleaved, int frames) noexcept;
    /// Processes frames frames (at most the configured block size) of the input buffers.
    bool ProcessBlock(int frames) noexcept;
    /// Copies the first frames output frames, interleaved, as 64-bit values.
    void ReadOutput(double* interleaved, int frames) const noexcept;

    /// The module's state, as this host saves it: the component's state, or the controller's for
    /// effects that keep it there (single-component effects answering the component call with
    /// "not implemented").
    bool SaveState(std::vector<uint8_t>& bytes, std::string& error);
    /// Restores a state saved by SaveState. A state of another length than the current one is refused
    /// before the module sees it.
    bool LoadState(std::span<const uint8_t> bytes, std::string& error);

private:
    bool Fail(std::string message, std::string& error);
    void ReadFactory();
    bool CreateEffect(const std::string& hostName, std::string& error);
    void ReadParameters();
    void Stop() noexcept;

    ModuleLoader mLoader;
    FactoryDescription mFactory;
    std::size_t mClassIndex = 0;

    EffectInstance mEffect;
    vst3::RefPtr<RecordingComponentHandler> mHandler;
    std::vector<ParameterDescription> mParameters;

    ProcessConfig mConfig;
    // The block of the configured sample size (the other stays null) and its process data.
    std::unique_ptr<HostBlock<float>> mBlock32;
    std::unique_ptr<HostBlock<double>> mBlock64;
    vst3::ProcessData* mData = nullptr;
    vst3::ProcessContext mContext{};
    ParameterChanges mInputChanges;
    ParameterChanges mOutputChanges;
};

} // namespace cindermill::hostkit
