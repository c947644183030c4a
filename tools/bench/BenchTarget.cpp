#include "tools/bench/BenchTarget.h"

#include "tools/hostkit/Lv2HostFeatures.h"
#include "tools/hostkit/ParameterAssignment.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <lilv/lilv.h>
#include <tuple>
#include <vector>

namespace cindermill::bench {

std::string OversamplingText(int factor) {
    return std::to_string(factor) + "x";
}

const char* LatencyText(bool minimum) {
    return minimum ? "Minimum" : "Fixed";
}

AutomationPoint AutomationAt(int64_t frame, double sampleRate) {
    const auto period = static_cast<int64_t>(sampleRate);
    const double phase = static_cast<double>(frame % period) / static_cast<double>(period);
    const double triangle = phase < 0.5 ? 2.0 * phase : 2.0 - 2.0 * phase; // 0 .. 1 .. 0
    return {-6.0 + 12.0 * triangle, 30.0 + 40.0 * triangle};
}

namespace {

// Whether settings ask for other than the defaults of "Oversampling" and "Latency", which a module
// without those parameters runs.
bool NeedsOversamplingParameters(const EffectSettings& settings) {
    return settings.oversampling != 4 || settings.minimumLatency;
}

class Vst3Target final : public BenchTarget {
public:
    bool Load(const std::string& path, std::string& error) {
        return mSession.Load(path, "cindermill-bench", error);
    }
    bool Configure(double sampleRate, int blockSize, hostkit::SampleSize sampleSize,
                   std::string& error) override {
        hostkit::ProcessConfig config;
        config.sampleRate = sampleRate;
        config.channels = 2;
        config.maxBlockSize = blockSize;
        config.sampleSize = sampleSize;
        config.processMode = vst3::kRealtime;
        return mSession.Configure(config, error);
    }
    bool SetSettings(const EffectSettings& settings, std::string& error) override {
        const bool hostBypass = settings.hostBypass;
        const auto& parameters = mSession.Parameters();
        const auto bypass =
            std::find_if(parameters.begin(), parameters.end(),
                         [](const hostkit::ParameterDescription& p) { return p.IsHostBypass(); });
        if (hostBypass && bypass == parameters.end()) {
            error = "the effect offers no host bypass parameter";
            return false;
        }
        hostkit::ResolvedChange saturationChange;
        hostkit::ResolvedChange modeChange;
        if (!hostkit::ResolveAssignment(mSession, {"Saturation", std::to_string(settings.saturation)},
                                        saturationChange, error) ||
            !hostkit::ResolveAssignment(mSession, {"Saturation Mode", std::to_string(settings.mode)},
                                        modeChange, error)) {
            return false;
        }
        if (HasOversampling() || NeedsOversamplingParameters(settings)) {
            hostkit::ResolvedChange factorChange;
            hostkit::ResolvedChange latencyChange;
            if (!hostkit::ResolveAssignment(mSession,
                                            {"Oversampling", OversamplingText(settings.oversampling)},
                                            factorChange, error) ||
                !hostkit::ResolveAssignment(mSession, {"Latency", LatencyText(settings.minimumLatency)},
                                            latencyChange, error)) {
                return false;
            }
            mSession.QueueChange(factorChange.id, factorChange.normalized);
            mSession.QueueChange(latencyChange.id, latencyChange.normalized);
        }
        mSession.QueueChange(modeChange.id, modeChange.normalized);
        mSession.QueueChange(saturationChange.id, saturationChange.normalized);
        mAutomation = settings.automation;
        if (mAutomation && !FindAutomatedParameters(error)) {
            return false;
        }
        for (const hostkit::ParameterAssignment& assignment : settings.assignments) {
            hostkit::ResolvedChange change;
            if (!hostkit::ResolveAssignment(mSession, assignment, change, error)) {
                return false;
            }
            mSession.QueueChange(change.id, change.normalized);
        }
        if (hostBypass) {
            mSession.QueueChange(bypass->id, 1.0);
        }
        return mSession.ApplyQueuedChanges(error);
    }
    void WriteInput(const double* interleaved, int frames) override {
        mSession.WriteInput(interleaved, frames);
        if (mAutomation && frames > 0) {
            // As a host sends a line: the ride's value at the block's first and last frame.
            const double rate = mSession.Config().sampleRate;
            for (const int offset : {0, frames - 1}) {
                const AutomationPoint point = AutomationAt(mFrame + offset, rate);
                mSession.QueueChange(mOutGain.id, mOutGain.Normalized(point.outGainDb), offset);
                mSession.QueueChange(mSaturation.id, mSaturation.Normalized(point.saturation), offset);
            }
        }
        mFrame += frames;
    }
    bool ProcessBlock(int frames) override { return mSession.ProcessBlock(frames); }
    [[nodiscard]] int BlockSize() const override { return mSession.Config().maxBlockSize; }
    [[nodiscard]] std::string LibraryPath() const override { return mSession.LibraryPath(); }
    [[nodiscard]] const char* FormatName() const override { return "VST 3"; }
    [[nodiscard]] bool SupportsSampleSize(hostkit::SampleSize /*size*/) const override { return true; }
    [[nodiscard]] bool HasOversampling() const override {
        const auto& parameters = mSession.Parameters();
        return std::any_of(parameters.begin(), parameters.end(),
                           [](const hostkit::ParameterDescription& p) { return p.title == "Oversampling"; });
    }

private:
    // A parameter's identifier and range, to turn plain values into normalised ones as the host does.
    struct Automated {
        vst3::ParamID id = 0;
        double minimum = 0.0;
        double maximum = 1.0;
        double shape = 1.0;
        [[nodiscard]] double Normalized(double plain) const {
            return std::pow((plain - minimum) / (maximum - minimum), 1.0 / shape);
        }
    };
    bool FindAutomatedParameters(std::string& error) {
        hostkit::ResolvedChange low;
        hostkit::ResolvedChange high;
        hostkit::ResolvedChange middle;
        for (auto [name, target, lowest, highest] : {std::tuple{"Out Gain", &mOutGain, -24.0, 24.0},
                                                     std::tuple{"Saturation", &mSaturation, 0.0, 100.0}}) {
            if (!hostkit::ResolveAssignment(mSession, {name, std::to_string(lowest)}, low, error) ||
                !hostkit::ResolveAssignment(mSession, {name, std::to_string(highest)}, high, error) ||
                !hostkit::ResolveAssignment(mSession, {name, std::to_string(0.5 * (lowest + highest))},
                                            middle, error)) {
                return false;
            }
            target->id = low.id;
            target->minimum = lowest;
            target->maximum = highest;
            // The shape from the middle of the range: normalised m gives plain min + m^shape (max - min).
            target->shape = middle.normalized > 0.0 && middle.normalized < 1.0
                                ? std::log(0.5) / std::log(middle.normalized)
                                : 1.0;
        }
        return true;
    }

    hostkit::PluginSession mSession;
    bool mAutomation = false;
    int64_t mFrame = 0;
    Automated mOutGain;
    Automated mSaturation;
};

// The first plug-in of an LV2 bundle, with the features LV2 hosts offer (URID map, options with the
// block lengths, bounded block length), its ports connected to buffers of ours.
class Lv2Target final : public BenchTarget {
public:
    ~Lv2Target() override {
        Release();
        if (mWorld != nullptr) {
            lilv_world_free(mWorld);
        }
    }

    bool Load(const std::string& path, std::string& error) {
        mWorld = lilv_world_new();
        const std::string folder = std::filesystem::absolute(path).lexically_normal().string();
        LilvNode* bundle = lilv_new_file_uri(mWorld, nullptr, (folder + "/").c_str());
        lilv_world_load_bundle(mWorld, bundle);
        const LilvPlugins* plugins = lilv_world_get_all_plugins(mWorld);
        LILV_FOREACH(plugins, i, plugins) {
            const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
            if (mPlugin == nullptr && lilv_node_equals(lilv_plugin_get_bundle_uri(plugin), bundle)) {
                mPlugin = plugin;
            }
        }
        lilv_node_free(bundle);
        if (mPlugin == nullptr) {
            error = "no LV2 plug-in in " + path;
            return false;
        }
        char* library = lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(mPlugin)), nullptr);
        mLibrary = library != nullptr ? library : "";
        lilv_free(library);
        return FindPorts(error);
    }

    bool Configure(double sampleRate, int blockSize, hostkit::SampleSize sampleSize,
                   std::string& error) override {
        if (sampleSize != hostkit::SampleSize::k32) {
            error = "an LV2 plug-in processes 32-bit samples only";
            return false;
        }
        Release();
        mBlockSize = blockSize;
        mSampleRate = sampleRate;
        mFeatures = std::make_unique<hostkit::Lv2HostFeatures>(mUrids, blockSize);
        mInstance = lilv_plugin_instantiate(mPlugin, sampleRate, mFeatures->Get());
        if (mInstance == nullptr) {
            error = "the LV2 plug-in could not be instantiated";
            return false;
        }
        for (int c = 0; c < 2; ++c) {
            mInputs[c].assign(static_cast<std::size_t>(blockSize), 0.0f);
            mOutputs[c].assign(static_cast<std::size_t>(blockSize), 0.0f);
            lilv_instance_connect_port(mInstance, mAudioIn[c], mInputs[c].data());
            lilv_instance_connect_port(mInstance, mAudioOut[c], mOutputs[c].data());
        }
        for (uint32_t p = 0; p < mControls.size(); ++p) {
            if (mIsControl[p]) {
                lilv_instance_connect_port(mInstance, p, &mControls[p]);
            }
        }
        lilv_instance_activate(mInstance);
        return true;
    }

    bool SetSettings(const EffectSettings& settings, std::string& error) override {
        const bool hostBypass = settings.hostBypass;
        if (!settings.assignments.empty()) {
            error = "--set is for VST 3 modules; an LV2 bundle is measured with its ports' other defaults";
            return false;
        }
        if (mSaturationPort >= mControls.size() || mModePort >= mControls.size()) {
            error = "the LV2 plug-in has no \"Saturation\" or \"Saturation Mode\" port";
            return false;
        }
        if (hostBypass && mEnabledPort >= mControls.size()) {
            error = "the LV2 plug-in has no lv2:enabled port";
            return false;
        }
        const bool hasOversampling = HasOversampling();
        if (!hasOversampling && NeedsOversamplingParameters(settings)) {
            error = "the LV2 plug-in has no \"Oversampling\" or \"Latency\" port";
            return false;
        }
        mControls[mSaturationPort] = static_cast<float>(settings.saturation);
        mControls[mModePort] = static_cast<float>(settings.mode);
        if (hasOversampling) {
            // The ports take the index of the value text: 0 "2x", 1 "4x", 2 "8x"; 0 "Fixed", 1 "Minimum".
            mControls[mOversamplingPort] =
                settings.oversampling == 2 ? 0.0f : (settings.oversampling == 8 ? 2.0f : 1.0f);
            mControls[mLatencyPort] = settings.minimumLatency ? 1.0f : 0.0f;
        }
        if (mEnabledPort < mControls.size()) {
            mControls[mEnabledPort] = hostBypass ? 0.0f : 1.0f;
        }
        mAutomation = settings.automation;
        if (mAutomation && mOutGainPort >= mControls.size()) {
            error = "the LV2 plug-in has no \"Out Gain\" port";
            return false;
        }
        lilv_instance_run(mInstance, 0);
        return true;
    }

    void WriteInput(const double* interleaved, int frames) override {
        for (int k = 0; k < frames; ++k) {
            mInputs[0][static_cast<std::size_t>(k)] = static_cast<float>(interleaved[2 * k]);
            mInputs[1][static_cast<std::size_t>(k)] = static_cast<float>(interleaved[2 * k + 1]);
        }
        if (mAutomation) {
            // Control ports hold one value per run: the ride's value at the run's start.
            const AutomationPoint point = AutomationAt(mFrame, mSampleRate);
            mControls[mOutGainPort] = static_cast<float>(point.outGainDb);
            mControls[mSaturationPort] = static_cast<float>(point.saturation);
        }
        mFrame += frames;
    }

    bool ProcessBlock(int frames) override {
        if (mInstance == nullptr || frames < 0 || frames > mBlockSize) {
            return false;
        }
        lilv_instance_run(mInstance, static_cast<uint32_t>(frames));
        return true;
    }

    [[nodiscard]] int BlockSize() const override { return mBlockSize; }
    [[nodiscard]] std::string LibraryPath() const override { return mLibrary; }
    [[nodiscard]] const char* FormatName() const override { return "LV2"; }
    [[nodiscard]] bool SupportsSampleSize(hostkit::SampleSize size) const override {
        return size == hostkit::SampleSize::k32;
    }
    [[nodiscard]] bool HasOversampling() const override {
        return mOversamplingPort < mControls.size() && mLatencyPort < mControls.size();
    }

private:
    bool FindPorts(std::string& error) {
        const uint32_t count = lilv_plugin_get_num_ports(mPlugin);
        mControls.assign(count, 0.0f);
        mIsControl.assign(count, false);
        std::vector<float> defaults(count, 0.0f);
        lilv_plugin_get_port_ranges_float(mPlugin, nullptr, nullptr, defaults.data());
        LilvNode* audio = lilv_new_uri(mWorld, LV2_CORE__AudioPort);
        LilvNode* control = lilv_new_uri(mWorld, LV2_CORE__ControlPort);
        LilvNode* input = lilv_new_uri(mWorld, LV2_CORE__InputPort);
        LilvNode* enabled = lilv_new_uri(mWorld, LV2_CORE__enabled);
        if (const LilvPort* port = lilv_plugin_get_port_by_designation(mPlugin, input, enabled)) {
            mEnabledPort = lilv_port_get_index(mPlugin, port);
        }
        lilv_node_free(enabled);
        int inputs = 0;
        int outputs = 0;
        for (uint32_t p = 0; p < count; ++p) {
            const LilvPort* port = lilv_plugin_get_port_by_index(mPlugin, p);
            const bool isInput = lilv_port_is_a(mPlugin, port, input);
            if (lilv_port_is_a(mPlugin, port, audio)) {
                if (isInput && inputs < 2) {
                    mAudioIn[inputs++] = p;
                } else if (!isInput && outputs < 2) {
                    mAudioOut[outputs++] = p;
                }
            } else if (lilv_port_is_a(mPlugin, port, control)) {
                mIsControl[p] = true;
                mControls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
                LilvNode* name = lilv_port_get_name(mPlugin, port);
                const std::string text = name != nullptr ? lilv_node_as_string(name) : "";
                lilv_node_free(name);
                if (isInput && text == "Saturation") {
                    mSaturationPort = p;
                } else if (isInput && text == "Saturation Mode") {
                    mModePort = p;
                } else if (isInput && text == "Out Gain") {
                    mOutGainPort = p;
                } else if (isInput && text == "Oversampling") {
                    mOversamplingPort = p;
                } else if (isInput && text == "Latency") {
                    mLatencyPort = p;
                }
            }
        }
        lilv_node_free(audio);
        lilv_node_free(control);
        lilv_node_free(input);
        if (inputs != 2 || outputs != 2) {
            error = "the LV2 plug-in is not stereo";
            return false;
        }
        return true;
    }

    void Release() {
        if (mInstance != nullptr) {
            lilv_instance_deactivate(mInstance);
            lilv_instance_free(mInstance);
            mInstance = nullptr;
        }
    }

    LilvWorld* mWorld = nullptr;
    const LilvPlugin* mPlugin = nullptr;
    LilvInstance* mInstance = nullptr;
    std::string mLibrary;
    hostkit::Lv2UridMap mUrids;
    std::unique_ptr<hostkit::Lv2HostFeatures> mFeatures;
    int mBlockSize = 0;
    uint32_t mAudioIn[2] = {};
    uint32_t mAudioOut[2] = {};
    uint32_t mSaturationPort = UINT32_MAX;
    uint32_t mModePort = UINT32_MAX;
    uint32_t mOutGainPort = UINT32_MAX;
    bool mAutomation = false;
    int64_t mFrame = 0;
    double mSampleRate = 48000.0;
    uint32_t mOversamplingPort = UINT32_MAX;
    uint32_t mLatencyPort = UINT32_MAX;
    uint32_t mEnabledPort = UINT32_MAX;
    std::vector<float> mControls;
    std::vector<bool> mIsControl;
    std::vector<float> mInputs[2];
    std::vector<float> mOutputs[2];
};

} // namespace

bool IsLv2Bundle(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored) &&
           std::filesystem::is_regular_file(std::filesystem::path(path) / "manifest.ttl", ignored);
}

std::unique_ptr<BenchTarget> OpenBenchTarget(const std::string& path, std::string& error) {
    if (IsLv2Bundle(path)) {
        auto target = std::make_unique<Lv2Target>();
        return target->Load(path, error) ? std::move(target) : nullptr;
    }
    auto target = std::make_unique<Vst3Target>();
    return target->Load(path, error) ? std::move(target) : nullptr;
}

} // namespace cindermill::bench
