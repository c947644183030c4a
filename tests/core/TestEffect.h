#pragma once

#include "core/IEditorLink.h"
#include "core/IEffectBase.h"

#include <array>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace cindermill::test {

enum TestParam { kInGain, kOutGain, kSaturation, kBypass, kPresetSat };

// Entry i names the enumerator with value i, so both lists must change together. A forgotten name
// would still compile and leave an empty view at the end.
inline constexpr std::array<std::string_view, 5> kEnumNames = {"kInGain", "kOutGain", "kSaturation",
                                                               "kBypass", "kPresetSat"};

// Records every call the core makes on its editor.
class RecordingEditor : public IEditorLink {
public:
    struct Call {
        int paramIndex;
        double value;
        bool isNormalized;
    };
    void SetControlsFromParameter(int paramIndex, double value, bool isNormalized) override {
        calls.push_back({paramIndex, value, isNormalized});
    }
    void CreateDrawBitmaps() override { ++bitmapsCreated; }
    void MarkAllControlsDirty() override { ++markedDirty; }

    // Kept in order of arrival, so a test can check the sequence of updates as well as their
    // values.
    std::vector<Call> calls;
    int bitmapsCreated = 0;
    int markedDirty = 0;
};

inline IEffectConfig MakeConfig(std::string_view channelText = "1-1 2-2") {
    IEffectConfig config;
    config.declaredParameterCount = 6;
    config.channelText = channelText;
    config.presetCount = 20;
    config.effectName = "Cindermill";
    config.makerName = "Marrowline";
    config.version = 0x00010003;
    config.uniqueId = MakeFourCharCode('1', 'V', '3', 'i');
    config.makerId = MakeFourCharCode('K', 'r', 'e', 'l');
    config.latency = 512;
    config.maxLatency = 512;
    return config;
}

// A host that records what the core tells it.
class RecordingHost : public IEffectHost {
public:
    [[nodiscard]] int ApiKind() const override { return kApiVst3; }
    void BeginGesture(int paramIndex) override { openGestures.push_back(paramIndex); }
    void ReportValue(int paramIndex, double normalized) override {
        reported.push_back({paramIndex, normalized});
    }
    // Records a gesture when it ends, if it began for the same parameter; counts the other ends.
    void EndGesture(int paramIndex) override {
        if (!openGestures.empty() && openGestures.back() == paramIndex) {
            openGestures.pop_back();
            gestures.push_back(paramIndex);
        } else {
            ++unmatchedEnds;
        }
    }
    // As in a host that offers its parameter menu.
    [[nodiscard]] bool HasParameterMenu() const override { return true; }
    void ShowParameterMenu(int paramIndex, int x, int y) override { menus.push_back({paramIndex, x, y}); }
    void ReportLatencyChange() override { ++latencyReports; }

    struct Report {
        int paramIndex;
        double normalized;
    };
    struct Menu {
        int paramIndex, x, y;
    };
    std::vector<Report> reported;
    std::vector<int> openGestures;
    std::vector<int> gestures;
    std::vector<Menu> menus;
    int unmatchedEnds = 0;
    int latencyReports = 0;
};

// A core with the recording host behind it and no effect yet: the fixture is core and host at once, so
// tests reach both by one name.
class HostlessEffect : public RecordingHost, public IEffectBase {
public:
    explicit HostlessEffect(const IEffectConfig& config)
        : IEffectBase(config, static_cast<RecordingHost&>(*this)) {}
};

// Built like the saturator: five defined parameters, two blank ones, a versioned state, the factory preset
// "-" and an attached recording editor. Its effect records the hooks the core runs.
class TestEffect : public HostlessEffect {
public:
    explicit TestEffect(bool withEditor = true) : HostlessEffect(MakeConfig()) {
        SetDeclaredParameterCount(5);
        AddParameter();
        GetParam(kInGain)->DefineDouble("In Gain", 0.0, -24.0, 24.0, 0.01, "dB");
        GetParam(kOutGain)->DefineDouble("Out Gain", 0.0, -24.0, 24.0, 0.01, "dB");
        GetParam(kSaturation)->DefineDouble("Saturation", 0.0, 0.0, 100.0, 0.01, "%");
        GetParam(kSaturation)->SetShapeExponent(3.0);
        GetParam(kBypass)->DefineBool("Bypass", false);
        GetParam(kPresetSat)->DefineInt("Saturation Mode", 0, 0, 3);
        AttachEffect(std::make_unique<Hooks>(*this));
        StoreDefaultPreset("-");
        if (withEditor) {
            auto recorder = std::make_unique<RecordingEditor>();
            editor = recorder.get();
            AttachEditor(std::move(recorder));
        }
    }

    // Values go to the parameters by index from 0: {3.0, -6.0} is passed to kInGain and kOutGain.
    // A shorter list leaves the later parameters alone; a longer one than there are parameters is
    // not allowed.
    void SetValues(std::initializer_list<double> values) {
        int i = 0;
        for (double v : values) {
            GetParam(i++)->SetValue(v);
        }
    }

    RecordingEditor* editor = nullptr;
    std::vector<int> changed;
    int presetsRestored = 0;

private:
    class Hooks final : public IEffect {
    public:
        explicit Hooks(TestEffect& owner) : mOwner(owner) {}

        void ProcessDoubleBlock(const double* const* inputs, double* const* outputs, int frames) override {
            mOwner.CopyInputsToOutputs(inputs, outputs, frames);
        }
        bool SaveState(IStateChunk& chunk) override {
            std::lock_guard lock(mOwner.GetMutex());
            chunk.AppendInt32(mOwner.GetVersionCode());
            return mOwner.SerializeParams(chunk);
        }
        // Refuses a version code other than its own, like the saturator.
        int LoadState(const IStateChunk& chunk, int position) override {
            std::lock_guard lock(mOwner.GetMutex());
            int32_t version = 0;
            position = position >= 0 ? chunk.ReadInt32(version, position) : -1;
            if (position >= 0 && version != mOwner.GetVersionCode()) {
                return -1;
            }
            const int end = mOwner.UnserializeParams(chunk, position);
            mOwner.RequestControlsRedraw();
            return end;
        }
        void OnParameterChanged(int paramIndex) override {
            std::lock_guard lock(mOwner.GetMutex());
            mOwner.changed.push_back(paramIndex);
        }
        void OnPresetRestored() override { ++mOwner.presetsRestored; }

    private:
        TestEffect& mOwner;
    };
};

} // namespace cindermill::test
