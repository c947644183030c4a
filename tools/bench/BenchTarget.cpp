/*
 * Puts VST 3 modules and LV2 plug-ins behind one interface, so that the benchmark drives both with
 * the same calls. OpenBenchTarget chooses the kind from the form of the path and loads it; after
 * that Configure comes first, then SetSettings where settings are wanted, then WriteInput and
 * ProcessBlock in pairs with the same frame count. Settings travel to a VST 3 module as queued
 * parameter changes, and to an LV2 plug-in as values written into floats connected to its ports.
 * WriteInput advances the frame counter that places the automation ride.
 */
#include "tools/bench/BenchTarget.h"

#include "tools/hostkit/Lv2HostFeatures.h"
#include "tools/hostkit/ParameterAssignment.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <lilv/lilv.h>
#include <lv2/resize-port/resize-port.h>
#include <tuple>
#include <vector>

namespace cindermill::bench {

// Serves the reports and also as the value text resolved for the "Oversampling" parameter, so its
// form must suit both: 4 gives "4x".
std::string OversamplingText(int factor) {
    return std::to_string(factor) + "x";
}

// The text goes to the reports and to the "Latency" parameter as its value.
const char* LatencyText(bool minimum) {
    return minimum ? "Minimum" : "Fixed";
}

// A triangle that repeats every second. At 48000 Hz, frame 0 gives -6 dB and 30 %, frame 12000
// gives 0 dB and 50 %, frame 24000 the peak of 6 dB and 70 %, and frame 36000 is back at 0 dB and
// 50 %. The rate must be at least 1, since the whole-number period is a divisor.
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

// Drives a VST 3 module through a PluginSession. Values are given as text, resolved to a parameter
// identifier and a normalised value, queued, and then applied together.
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
        // Looked up before anything is queued, so a missing bypass fails without leaving changes
        // behind. The iterator is used again near the end, so the parameter list must stay
        // unchanged until then.
        const auto bypass =
            std::find_if(parameters.begin(), parameters.end(),
                         [](const hostkit::ParameterDescription& p) { return p.IsHostBypass(); });
        if (hostBypass && bypass == parameters.end()) {
            error = "the effect offers no host bypass parameter";
            return false;
        }
        hostkit::ResolvedChange saturationChange;
        hostkit::ResolvedChange modeChange;
        // Both values are resolved before either is queued, so a failure here queues nothing.
        if (!hostkit::ResolveAssignment(mSession, {"Saturation", std::to_string(settings.saturation)},
                                        saturationChange, error) ||
            !hostkit::ResolveAssignment(mSession, {"Saturation Mode", std::to_string(settings.mode)},
                                        modeChange, error)) {
            return false;
        }
        // A module without these parameters passes at 4x and "Fixed". Any other request is still
        // resolved, so that it fails with a reason and is not silently ignored.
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
        // The ranges are needed only for the ride, so a module without "Out Gain" can still be
        // measured without automation.
        if (mAutomation && !FindAutomatedParameters(error)) {
            return false;
        }
        // These follow the benchmark's own settings in the queue and keep their command-line
        // order.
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
        // Applies the queue here, outside the timed process calls.
        return mSession.ApplyQueuedChanges(error);
    }
    void WriteInput(const double* interleaved, int frames) override {
        mSession.WriteInput(interleaved, frames);
        if (mAutomation && frames > 0) {
            // As a host sends a line: the ride's value at the block's first and last frame.
            const double rate = mSession.Config().sampleRate;
            // A block of 64 frames starting at frame 128 gets the values for frames 128 and 191.
            // In a block of one frame both offsets are 0 and the same point is queued twice.
            for (const int offset : {0, frames - 1}) {
                const AutomationPoint point = AutomationAt(mFrame + offset, rate);
                mSession.QueueChange(mOutGain.id, mOutGain.Normalized(point.outGainDb), offset);
                mSession.QueueChange(mSaturation.id, mSaturation.Normalized(point.saturation), offset);
            }
        }
        // Counts even without automation and is not reset by Configure, so the ride goes on from
        // wherever the counter stands.
        mFrame += frames;
    }
    bool ProcessBlock(int frames) override { return mSession.ProcessBlock(frames); }
    [[nodiscard]] int BlockSize() const override { return mSession.Config().maxBlockSize; }
    [[nodiscard]] std::string LibraryPath() const override { return mSession.LibraryPath(); }
    [[nodiscard]] std::string PluginName() const override { return mSession.EffectClass().name; }
    [[nodiscard]] const char* FormatName() const override { return "VST 3"; }
    // Answers for both sizes without asking the module.
    [[nodiscard]] bool SupportsSampleSize(hostkit::SampleSize /*size*/) const override { return true; }
    [[nodiscard]] bool HasOversampling() const override {
        const auto& parameters = mSession.Parameters();
        // Looks for the title "Oversampling" alone; SetSettings then expects "Latency" to be there
        // too.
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
        // Inverts plain = minimum + m^shape * (maximum - minimum). For -24 to 24 dB with shape 1,
        // 6 dB gives 30 / 48 = 0.625. The plain value must lie within the range, as a negative
        // base can yield NaN; the ride's -6 to 6 dB and 30 to 70 % do.
        [[nodiscard]] double Normalized(double plain) const {
            return std::pow((plain - minimum) / (maximum - minimum), 1.0 / shape);
        }
    };
    // Resolves both ends and the middle of each range. The low end supplies the identifier, the
    // middle supplies the curve, and the high end is resolved only to see that it is accepted.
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
            // The ends are the constants above, not values read from the module. For the shape, a
            // middle that normalises to 0.5 gives 1, and one at 0.25 gives log 0.5 / log 0.25 =
            // 0.5, since 0.25^0.5 = 0.5. A middle of 0 or 1 has no usable logarithm and falls back
            // to a straight line.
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
    // Set by SetSettings. A target that never receives settings, as the compared plug-in, keeps
    // false and gets no ride.
    bool mAutomation = false;
    int64_t mFrame = 0;
    // This and the next hold real identifiers and ranges only after FindAutomatedParameters has
    // succeeded.
    Automated mOutGain;
    Automated mSaturation;
};

// An LV2 plug-in, named by its bundle folder or by its URI, with the features LV2 hosts offer (URID map,
// options with the block lengths, bounded block length) and every port connected to a buffer of ours:
// control inputs at their defaults (until SetSettings sets the effect's own), side-chain inputs silent,
// CV inputs holding their defaults, atom ports with empty sequences, what the plug-in writes to scratch.
class Lv2Target final : public BenchTarget {
public:
    // The instance goes first, while the world, the features and the connected buffers still
    // exist; the members are destroyed after this body.
    ~Lv2Target() override {
        Release();
        if (mWorld != nullptr) {
            lilv_world_free(mWorld);
        }
    }

    // The plug-in of the bundle at path: its only one, or its only stereo one among others.
    bool LoadBundle(const std::string& path, std::string& error) {
        // One of the two loaders is called, once, on a new object: each creates the world that the
        // destructor frees.
        mWorld = lilv_world_new();
        // A file URI needs an absolute path, and lilv expects a bundle's URI to end in a slash.
        const std::string folder = std::filesystem::absolute(path).lexically_normal().string();
        LilvNode* bundle = lilv_new_file_uri(mWorld, nullptr, (folder + "/").c_str());
        lilv_world_load_bundle(mWorld, bundle);
        std::vector<const LilvPlugin*> found;
        const LilvPlugins* plugins = lilv_world_get_all_plugins(mWorld);
        LILV_FOREACH(plugins, i, plugins) {
            const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
            // Keeps the plug-ins that belong to this bundle. The pointers collected are owned by
            // the world and stay valid after the node is freed.
            if (lilv_node_equals(lilv_plugin_get_bundle_uri(plugin), bundle)) {
                found.push_back(plugin);
            }
        }
        lilv_node_free(bundle);
        if (found.empty()) {
            error = "no LV2 plug-in in " + path;
            return false;
        }
        // A lone plug-in skips the stereo filter, because FindPorts later refuses it with its
        // actual channel counts in the message.
        if (found.size() > 1) {
            std::vector<const LilvPlugin*> stereo;
            std::copy_if(found.begin(), found.end(), std::back_inserter(stereo),
                         [this](const LilvPlugin* plugin) { return IsStereo(plugin); });
            if (stereo.empty()) {
                error = path + " holds " + std::to_string(found.size()) +
                        " LV2 plug-ins, none of them stereo (the bench tool measures 2 in, 2 out)";
                return false;
            }
            // Several stereo plug-ins leave no basis for a choice, so the message offers the first
            // one's URI as an example of what to pass.
            if (stereo.size() > 1) {
                error = path + " holds " + std::to_string(found.size()) +
                        " LV2 plug-ins; name one by its URI, such as " +
                        lilv_node_as_uri(lilv_plugin_get_uri(stereo.front())) +
                        ", with the bundle's parent folder in LV2_PATH";
                return false;
            }
            found = stereo;
        }
        mPlugin = found.front();
        return Prepare(error);
    }

    // The plug-in with this URI among those installed, looked up as LV2 hosts look it up (the folders of
    // LV2_PATH, else the system's LV2 folders).
    bool LoadUri(const std::string& uri, std::string& error) {
        mWorld = lilv_world_new();
        lilv_world_load_all(mWorld);
        LilvNode* node = lilv_new_uri(mWorld, uri.c_str());
        // A text that lilv rejects as a URI gives a null node and ends in the same error as an
        // unknown plug-in.
        mPlugin =
            node != nullptr ? lilv_plugins_get_by_uri(lilv_world_get_all_plugins(mWorld), node) : nullptr;
        lilv_node_free(node);
        if (mPlugin == nullptr) {
            const char* searched = std::getenv("LV2_PATH");
            error = "no LV2 plug-in " + uri + " in " +
                    (searched != nullptr && *searched != '\0' ? "LV2_PATH (" + std::string(searched) + ")"
                                                              : std::string("the LV2 folders (set LV2_PATH "
                                                                            "to search others)"));
            return false;
        }
        return Prepare(error);
    }

    bool Configure(double sampleRate, int blockSize, hostkit::SampleSize sampleSize,
                   std::string& error) override {
        if (sampleSize != hostkit::SampleSize::k32) {
            error = "an LV2 plug-in processes 32-bit samples only";
            return false;
        }
        // The old instance still points into the features and buffers replaced below, so it must
        // be gone before they change.
        Release();
        mBlockSize = blockSize;
        mSampleRate = sampleRate;
        // Rebuilt for each configuration because the features carry the block length. It uses the
        // object's own URID map, so identifiers stay the same from one instance to the next.
        mFeatures = std::make_unique<hostkit::Lv2HostFeatures>(mUrids, blockSize);
        mInstance = lilv_plugin_instantiate(mPlugin, sampleRate, mFeatures->Get());
        if (mInstance == nullptr) {
            error = "the LV2 plug-in " + mUri + " could not be instantiated";
            return false;
        }
        const auto frames = static_cast<std::size_t>(blockSize);
        for (int c = 0; c < 2; ++c) {
            // Sized before connecting: a later reallocation would leave the plug-in with a
            // dangling pointer. These buffers must keep their size until the next Release.
            mInputs[c].assign(frames, 0.0f);
            mOutputs[c].assign(frames, 0.0f);
            lilv_instance_connect_port(mInstance, mAudioIn[c], mInputs[c].data());
            lilv_instance_connect_port(mInstance, mAudioOut[c], mOutputs[c].data());
        }
        // Control ports, outputs included, point straight at the elements of mControls, so writing
        // an element is enough to set a port. The values survive Configure, and a new instance
        // starts with the settings made last.
        for (uint32_t p = 0; p < mControls.size(); ++p) {
            if (mIsControl[p]) {
                lilv_instance_connect_port(mInstance, p, &mControls[p]);
            }
        }
        // Further audio and CV ports: a buffer each, an input holding silence or the port's default.
        mSignals.resize(mSignalPorts.size());
        for (std::size_t k = 0; k < mSignalPorts.size(); ++k) {
            mSignals[k].assign(frames, mSignalPorts[k].value);
            lilv_instance_connect_port(mInstance, mSignalPorts[k].index, mSignals[k].data());
        }
        mAtoms.resize(mAtomPorts.size());
        for (std::size_t k = 0; k < mAtomPorts.size(); ++k) {
            // The capacity is a multiple of eight bytes, so nothing is lost in the division: 8192
            // bytes are 1024 words.
            mAtoms[k].assign(mAtomPorts[k].capacity / sizeof(uint64_t), 0);
            lilv_instance_connect_port(mInstance, mAtomPorts[k].index, mAtoms[k].data());
        }
        for (const uint32_t p : mUnconnectedPorts) {
            // LV2 allows a null connection for these because they carry the connectionOptional
            // property.
            lilv_instance_connect_port(mInstance, p, nullptr);
        }
        // The sequence headers must be valid before the first run, and the instance must be active
        // before it is run.
        ResetAtoms();
        lilv_instance_activate(mInstance);
        return true;
    }

    bool SetSettings(const EffectSettings& settings, std::string& error) override {
        const bool hostBypass = settings.hostBypass;
        // Refused with an error, since ignoring the settings would report figures for something
        // other than what was asked.
        if (!settings.assignments.empty()) {
            error = "--set is for VST 3 modules; an LV2 bundle is measured with its ports' other defaults";
            return false;
        }
        // An absent port keeps UINT32_MAX, which is never below the port count, so this one
        // comparison tests for presence. Without the check the writes below would land outside
        // mControls.
        if (mSaturationPort >= mControls.size() || mModePort >= mControls.size()) {
            error = "the LV2 plug-in has no \"Saturation\" or \"Saturation Mode\" port";
            return false;
        }
        if (hostBypass && mEnabledPort >= mControls.size()) {
            error = "the LV2 plug-in has no lv2:enabled port";
            return false;
        }
        const bool hasOversampling = HasOversampling();
        // Without both ports only 4x with "Fixed" is accepted, the same rule as for VST 3 modules.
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
        // lv2:enabled is the reverse of a bypass: 1 processes and 0 bypasses. It is written in
        // both cases, so an earlier bypass is undone.
        if (mEnabledPort < mControls.size()) {
            mControls[mEnabledPort] = hostBypass ? 0.0f : 1.0f;
        }
        mAutomation = settings.automation;
        if (mAutomation && mOutGainPort >= mControls.size()) {
            error = "the LV2 plug-in has no \"Out Gain\" port";
            return false;
        }
        ResetAtoms();
        // A run of zero frames lets the plug-in see the new control values outside the timed
        // calls. It needs the instance made by Configure, and event buffers that were just reset.
        lilv_instance_run(mInstance, 0);
        return true;
    }

    void WriteInput(const double* interleaved, int frames) override {
        // Splits interleaved doubles into two float buffers: frame k comes from elements 2k and 2k
        // + 1. The count must not exceed the configured block size, which is the length of these
        // buffers.
        for (int k = 0; k < frames; ++k) {
            mInputs[0][static_cast<std::size_t>(k)] = static_cast<float>(interleaved[2 * k]);
            mInputs[1][static_cast<std::size_t>(k)] = static_cast<float>(interleaved[2 * k + 1]);
        }
        if (mAutomation) {
            // Control ports hold one value per run: the ride's value at the run's start.
            const AutomationPoint point = AutomationAt(mFrame, mSampleRate);
            // The ride takes over both ports and replaces the saturation that SetSettings stored.
            mControls[mOutGainPort] = static_cast<float>(point.outGainDb);
            mControls[mSaturationPort] = static_cast<float>(point.saturation);
        }
        // Done here so that it stays outside the timed call. It is needed before each run, because
        // the plug-in may have overwritten the headers of its output buffers.
        ResetAtoms();
        mFrame += frames;
    }

    bool ProcessBlock(int frames) override {
        // Refuses to run before a successful Configure or beyond the buffers' length. A failed
        // instantiation leaves the instance null and ends here too.
        if (mInstance == nullptr || frames < 0 || frames > mBlockSize) {
            return false;
        }
        lilv_instance_run(mInstance, static_cast<uint32_t>(frames));
        return true;
    }

    [[nodiscard]] int BlockSize() const override { return mBlockSize; }
    [[nodiscard]] std::string LibraryPath() const override { return mLibrary; }
    [[nodiscard]] std::string PluginName() const override { return mUri; }
    [[nodiscard]] const char* FormatName() const override { return "LV2"; }
    [[nodiscard]] bool SupportsSampleSize(hostkit::SampleSize size) const override {
        return size == hostkit::SampleSize::k32;
    }
    [[nodiscard]] bool HasOversampling() const override {
        // Both ports are required, because SetSettings writes both when this is true.
        return mOversamplingPort < mControls.size() && mLatencyPort < mControls.size();
    }

private:
    // Bytes of an atom port's buffer unless the port asks for more (rsz:minimumSize).
    static constexpr std::size_t kAtomCapacity = 8192;
    // The most an atom port may ask for.
    static constexpr std::size_t kMaxAtomCapacity = std::size_t{16} << 20;

    // A side-chain or CV port, with the constant that fills its buffer at each Configure.
    struct SignalPort {
        uint32_t index;
        float value;
    };
    struct AtomPort {
        uint32_t index;
        bool input;
        // Bytes, a whole number of 64-bit words.
        std::size_t capacity;
    };

    // Whether an audio port is a side chain (not one of the main inputs or outputs).
    [[nodiscard]] bool IsSideChain(const LilvPlugin* plugin, const LilvPort* port) const {
        // The property is looked up in the world that loaded the plug-in; the node made for the
        // query is freed again on each call.
        LilvNode* sideChain = lilv_new_uri(mWorld, LV2_CORE_PREFIX "isSideChain");
        const bool is = lilv_port_has_property(plugin, port, sideChain);
        lilv_node_free(sideChain);
        return is;
    }

    // Counts the main audio inputs and outputs of a plug-in.
    void CountMainAudio(const LilvPlugin* plugin, int& inputs, int& outputs) const {
        LilvNode* audio = lilv_new_uri(mWorld, LV2_CORE__AudioPort);
        LilvNode* input = lilv_new_uri(mWorld, LV2_CORE__InputPort);
        inputs = 0;
        outputs = 0;
        for (uint32_t p = 0; p < lilv_plugin_get_num_ports(plugin); ++p) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
            if (lilv_port_is_a(plugin, port, audio) && !IsSideChain(plugin, port)) {
                // An audio port that is not an input counts as an output. The increment applies to
                // whichever of the two counters the condition selects.
                ++(lilv_port_is_a(plugin, port, input) ? inputs : outputs);
            }
        }
        lilv_node_free(audio);
        lilv_node_free(input);
    }

    [[nodiscard]] bool IsStereo(const LilvPlugin* plugin) const {
        int inputs = 0;
        int outputs = 0;
        CountMainAudio(plugin, inputs, outputs);
        // Exactly two of each; side chains were left out of the count.
        return inputs == 2 && outputs == 2;
    }

    // Checks what the plug-in needs of a host against what we offer, and plans its ports.
    bool Prepare(std::string& error) {
        mUri = lilv_node_as_uri(lilv_plugin_get_uri(mPlugin));
        // The parsed path is allocated by lilv and must go back through lilv_free, so it is copied
        // into a string first. A library URI that is no file URI leaves the path empty.
        char* library = lilv_file_uri_parse(lilv_node_as_uri(lilv_plugin_get_library_uri(mPlugin)), nullptr);
        mLibrary = library != nullptr ? library : "";
        lilv_free(library);
        // What the features array carries, and what a plug-in may ask that needs no data from the host.
        static constexpr const char* kOffered[] = {
            LV2_URID__map,           LV2_URID__unmap,
            LV2_OPTIONS__options,    LV2_BUF_SIZE__boundedBlockLength,
            LV2_CORE__hardRTCapable, LV2_CORE__inPlaceBroken,
            LV2_CORE__isLive,
        };
        LilvNodes* required = lilv_plugin_get_required_features(mPlugin);
        std::string missing;
        LILV_FOREACH(nodes, i, required) {
            const char* feature = lilv_node_as_uri(lilv_nodes_get(required, i));
            // Features are compared by their full URI. All the missing ones are gathered, so a
            // single error names them together.
            if (std::none_of(std::begin(kOffered), std::end(kOffered),
                             [feature](const char* offered) { return std::strcmp(offered, feature) == 0; })) {
                // Copied into a string because the characters belong to the node list freed below.
                missing += (missing.empty() ? "" : ", ") + std::string(feature);
            }
        }
        lilv_nodes_free(required);
        if (!missing.empty()) {
            error = "the LV2 plug-in " + mUri + " needs a feature the bench tool does not offer: " + missing;
            return false;
        }
        LilvNode* requiredOption = lilv_new_uri(mWorld, LV2_OPTIONS__requiredOption);
        LilvNodes* options = lilv_plugin_get_value(mPlugin, requiredOption);
        lilv_node_free(requiredOption);
        LILV_FOREACH(nodes, i, options) {
            const char* option = lilv_node_as_uri(lilv_nodes_get(options, i));
            // Of the options a plug-in can require, the minimum and maximum block length are
            // accepted. The list of missing names is empty again at this point, since a missing
            // feature has already returned.
            if (option != nullptr && std::strcmp(option, LV2_BUF_SIZE__minBlockLength) != 0 &&
                std::strcmp(option, LV2_BUF_SIZE__maxBlockLength) != 0) {
                missing += (missing.empty() ? "" : ", ") + std::string(option);
            }
        }
        lilv_nodes_free(options);
        if (!missing.empty()) {
            error = "the LV2 plug-in " + mUri + " needs an option the bench tool does not offer: " + missing;
            return false;
        }
        // Mapped through the same URID map that the features are built on, so the plug-in
        // recognises these numbers in the event buffers.
        mSequenceType = mUrids.Map(LV2_ATOM__Sequence);
        mChunkType = mUrids.Map(LV2_ATOM__Chunk);
        return FindPorts(error);
    }

    // Sorts each port into one group and records what Configure has to connect. Problems are noted
    // during the pass and reported afterwards, so the lilv nodes are freed on each way out.
    bool FindPorts(std::string& error) {
        const uint32_t count = lilv_plugin_get_num_ports(mPlugin);
        mControls.assign(count, 0.0f);
        mIsControl.assign(count, false);
        std::vector<float> defaults(count, 0.0f);
        // lilv writes NaN for a port without a default, and the loop below turns that into 0.
        lilv_plugin_get_port_ranges_float(mPlugin, nullptr, nullptr, defaults.data());
        LilvNode* audio = lilv_new_uri(mWorld, LV2_CORE__AudioPort);
        LilvNode* control = lilv_new_uri(mWorld, LV2_CORE__ControlPort);
        LilvNode* cv = lilv_new_uri(mWorld, LV2_CORE__CVPort);
        LilvNode* atom = lilv_new_uri(mWorld, LV2_ATOM__AtomPort);
        LilvNode* input = lilv_new_uri(mWorld, LV2_CORE__InputPort);
        LilvNode* optional = lilv_new_uri(mWorld, LV2_CORE__connectionOptional);
        LilvNode* minimumSize = lilv_new_uri(mWorld, LV2_RESIZE_PORT__minimumSize);
        LilvNode* enabled = lilv_new_uri(mWorld, LV2_CORE__enabled);
        // Found by its designation, so its name does not matter, unlike the ports matched by name
        // below.
        if (const LilvPort* port = lilv_plugin_get_port_by_designation(mPlugin, input, enabled)) {
            mEnabledPort = lilv_port_get_index(mPlugin, port);
        }
        lilv_node_free(enabled);
        int inputs = 0;
        int outputs = 0;
        std::string unknown;
        std::string tooLarge;
        for (uint32_t p = 0; p < count; ++p) {
            const LilvPort* port = lilv_plugin_get_port_by_index(mPlugin, p);
            const bool isInput = lilv_port_is_a(mPlugin, port, input);
            const float value = std::isnan(defaults[p]) ? 0.0f : defaults[p];
            if (lilv_port_is_a(mPlugin, port, audio)) {
                if (IsSideChain(mPlugin, port)) {
                    mSignalPorts.push_back({p, 0.0f});
                } else if (isInput) {
                    // Two indices fit the array, but the count goes on, so the error can state how
                    // many ports there really are.
                    if (inputs < 2) {
                        mAudioIn[inputs] = p;
                    }
                    ++inputs;
                } else {
                    if (outputs < 2) {
                        mAudioOut[outputs] = p;
                    }
                    ++outputs;
                }
            } else if (lilv_port_is_a(mPlugin, port, control)) {
                // Set for outputs too, so that the plug-in has a place to write meters and the
                // like.
                mIsControl[p] = true;
                mControls[p] = value;
                LilvNode* name = lilv_port_get_name(mPlugin, port);
                const std::string text = name != nullptr ? lilv_node_as_string(name) : "";
                lilv_node_free(name);
                // Exact, case-sensitive names, and inputs only: an output that shows the same
                // quantity must not be taken for the setting.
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
            } else if (lilv_port_is_a(mPlugin, port, cv)) {
                mSignalPorts.push_back({p, isInput ? value : 0.0f});
            } else if (lilv_port_is_a(mPlugin, port, atom)) {
                mAtomPorts.push_back({p, isInput, AtomCapacity(port, minimumSize)});
                // Checked before Configure allocates anything. With several oversized ports the
                // message names the last one.
                if (mAtomPorts.back().capacity > kMaxAtomCapacity) {
                    tooLarge = "the LV2 plug-in " + mUri + " asks for an event buffer of " +
                               std::to_string(mAtomPorts.back().capacity) + " bytes on port " +
                               std::to_string(p) + " (the bench tool offers at most " +
                               std::to_string(kMaxAtomCapacity) + ")";
                }
            } else if (lilv_port_has_property(mPlugin, port, optional)) {
                mUnconnectedPorts.push_back(p);
            } else {
                const LilvNode* symbol = lilv_port_get_symbol(mPlugin, port);
                unknown += (unknown.empty() ? "" : ", ") + std::to_string(p) + " (" +
                           (symbol != nullptr ? lilv_node_as_string(symbol) : "?") + ")";
            }
        }
        // Freed before the checks below, which may return early.
        for (LilvNode* node : {audio, control, cv, atom, input, optional, minimumSize}) {
            lilv_node_free(node);
        }
        if (!tooLarge.empty()) {
            error = tooLarge;
            return false;
        }
        // Configure connects two inputs and two outputs without checking again, so any other
        // layout has to stop here.
        if (inputs != 2 || outputs != 2) {
            error = "the LV2 plug-in " + mUri + " is not stereo: it has " + std::to_string(inputs) +
                    " audio input" + (inputs == 1 ? "" : "s") + " and " + std::to_string(outputs) +
                    " output" + (outputs == 1 ? "" : "s") + " (the bench tool measures 2 in, 2 out)";
            return false;
        }
        if (!unknown.empty()) {
            error =
                "the LV2 plug-in " + mUri + " has ports of a kind the bench tool cannot connect: " + unknown;
            return false;
        }
        return true;
    }

    // The buffer an atom port gets: the size it asks for, rounded up to whole 64-bit words, and never
    // less than kAtomCapacity; more than kMaxAtomCapacity is refused by FindPorts.
    [[nodiscard]] std::size_t AtomCapacity(const LilvPort* port, const LilvNode* minimumSize) const {
        std::size_t bytes = kAtomCapacity;
        if (LilvNode* asked = lilv_port_get(mPlugin, port, minimumSize)) {
            // A size that is missing, not an integer or not positive leaves the default in place.
            if (lilv_node_is_int(asked) && lilv_node_as_int(asked) > 0) {
                bytes = std::max(bytes, static_cast<std::size_t>(lilv_node_as_int(asked)));
            }
            lilv_node_free(asked);
        }
        // Rounds up to the next multiple of 8: 10001 bytes become 10008, and 8192 stays as it is.
        return (bytes + sizeof(uint64_t) - 1) / sizeof(uint64_t) * sizeof(uint64_t);
    }

    // Before each run, as a host does: every atom input an empty sequence, every atom output a chunk of the
    // buffer's capacity for the plug-in to write into.
    void ResetAtoms() {
        for (std::size_t k = 0; k < mAtoms.size(); ++k) {
            auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(mAtoms[k].data());
            if (mAtomPorts[k].input) {
                // An atom's size leaves out its own header, so an empty sequence counts just the
                // body's unit and pad fields, 8 bytes.
                sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
                sequence->atom.type = mSequenceType;
                sequence->body.unit = 0;
                sequence->body.pad = 0;
            } else {
                // Again without the 8-byte header: a buffer of 8192 bytes announces 8184. The
                // plug-in replaces this size with that of its output, so it has to be restored
                // before the next run.
                sequence->atom.size = static_cast<uint32_t>(mAtomPorts[k].capacity - sizeof(LV2_Atom));
                sequence->atom.type = mChunkType;
            }
        }
    }

    void Release() {
        // Harmless to repeat, as the pointer is cleared. Configure activates an instance directly
        // after creating and connecting it, so a live one has been activated and the deactivate
        // call is matched.
        if (mInstance != nullptr) {
            lilv_instance_deactivate(mInstance);
            lilv_instance_free(mInstance);
            mInstance = nullptr;
        }
    }

    LilvWorld* mWorld = nullptr;
    // Owned by mWorld and not freed separately.
    const LilvPlugin* mPlugin = nullptr;
    LilvInstance* mInstance = nullptr;
    std::string mUri;
    std::string mLibrary;
    // Declared before mFeatures, which is built on it, and therefore destroyed after it.
    hostkit::Lv2UridMap mUrids;
    // The instance may keep pointers into this, so it is replaced only once Release has run.
    std::unique_ptr<hostkit::Lv2HostFeatures> mFeatures;
    int mBlockSize = 0;
    uint32_t mAudioIn[2] = {};
    uint32_t mAudioOut[2] = {};
    // UINT32_MAX marks a port that was not found, here and in the other named ports.
    uint32_t mSaturationPort = UINT32_MAX;
    uint32_t mModePort = UINT32_MAX;
    uint32_t mOutGainPort = UINT32_MAX;
    bool mAutomation = false;
    // Frames written since the object was created.
    int64_t mFrame = 0;
    double mSampleRate = 48000.0;
    uint32_t mOversamplingPort = UINT32_MAX;
    uint32_t mLatencyPort = UINT32_MAX;
    uint32_t mEnabledPort = UINT32_MAX;
    LV2_URID mSequenceType = 0;
    LV2_URID mChunkType = 0;
    // One value per port, indexed by port number, with unused entries for ports that are not
    // controls. It must not be resized while an instance is connected to its elements.
    std::vector<float> mControls;
    std::vector<bool> mIsControl;
    std::vector<float> mInputs[2];
    std::vector<float> mOutputs[2];
    std::vector<SignalPort> mSignalPorts;
    std::vector<std::vector<float>> mSignals;
    std::vector<AtomPort> mAtomPorts;
    // Atom buffers as 64-bit words, so that each holds a properly aligned sequence.
    std::vector<std::vector<uint64_t>> mAtoms;
    std::vector<uint32_t> mUnconnectedPorts;
};

} // namespace

bool IsLv2Bundle(const std::string& path) {
    std::error_code ignored;
    // The overloads that take an error code answer false for an unreadable path, where the others
    // would throw.
    return std::filesystem::is_directory(path, ignored) &&
           std::filesystem::is_regular_file(std::filesystem::path(path) / "manifest.ttl", ignored);
}

bool IsPluginUri(const std::string& text) {
    // A scheme (a letter, then letters, digits, "+", "-" or "."), a colon and more; not a file that exists.
    const std::size_t colon = text.find(':');
    // Text must stand on both sides of the colon, so ":x" and "C:" are refused, as is a name that
    // begins with a digit.
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() ||
        std::isalpha(static_cast<unsigned char>(text[0])) == 0) {
        return false;
    }
    const bool scheme =
        std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
        });
    std::error_code ignored;
    // A drive path such as C:\module has the form of a URI with a one-letter scheme, so anything
    // that exists on disk is taken as a path.
    return scheme && !std::filesystem::exists(text, ignored);
}

// Tries the bundle folder first, then the URI, and takes the rest as a VST 3 module, so a mistyped
// path ends with that loader's error. On failure the partly loaded target is destroyed and null is
// returned.
std::unique_ptr<BenchTarget> OpenBenchTarget(const std::string& path, std::string& error) {
    if (IsLv2Bundle(path)) {
        auto target = std::make_unique<Lv2Target>();
        return target->LoadBundle(path, error) ? std::move(target) : nullptr;
    }
    if (IsPluginUri(path)) {
        auto target = std::make_unique<Lv2Target>();
        return target->LoadUri(path, error) ? std::move(target) : nullptr;
    }
    auto target = std::make_unique<Vst3Target>();
    return target->Load(path, error) ? std::move(target) : nullptr;
}

} // namespace cindermill::bench
