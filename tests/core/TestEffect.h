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
    return config;
}

// A plug-in with no host behind it: the required host operations record or do nothing.
class HostlessEffect : public IEffectBase {
public:
    explicit HostlessEffect(const IEffectConfig& config) : IEffectBase(config) {}

    void BeginParameterGesture(int paramIndex) override { openGestures.push_back(paramIndex); }
    void ReportParameterToHost(int paramIndex, double normalized) override {
        reported.push_back({paramIndex, normalized});
    }
    // Records a gesture when it ends, if it began for the same parameter; counts the other ends.
    void EndParameterGesture(int paramIndex) override {
        if (!openGestures.empty() && openGestures.back() == paramIndex) {
            openGestures.pop_back();
            gestures.push_back(paramIndex);
        } else {
            ++unmatchedEnds;
        }
    }
    void ReportPresetChangeToHost() override {}
    int64_t GetSamplePosition() override { return 0; }
    double GetHostTempo() override { return 120.0; }
    void GetTimeSignature(int& numerator, int& denominator) override {
        numerator = 4;
        denominator = 4;
    }
    void GetTransportInfo(ITransportInfo&) override {}
    void ResizeEditor(int, int) override {}
    // As in a host that offers its parameter menu.
    [[nodiscard]] bool HasHostParameterMenu() const override { return true; }
    bool SendMidiMessage(const IMidiMessage&) override { return false; }

    struct Report {
        int paramIndex;
        double normalized;
    };
    std::vector<Report> reported;
    std::vector<int> openGestures;
    std::vector<int> gestures;
    int unmatchedEnds = 0;
};

// Built like the saturator: five defined parameters, two blank ones, a versioned state, the factory preset
// "-" and an attached recording editor.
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
        StoreDefaultPreset("-");
        if (withEditor) {
            auto recorder = std::make_unique<RecordingEditor>();
            editor = recorder.get();
            AttachEditor(std::move(recorder));
        }
    }

    bool SaveState(IStateChunk& chunk) override {
        std::lock_guard lock(GetMutex());
        chunk.AppendInt32(GetVersionCode());
        return SerializeParams(chunk);
    }

    // Refuses a version code other than its own, like the saturator.
    int LoadState(const IStateChunk& chunk, int position) override {
        std::lock_guard lock(GetMutex());
        int32_t version = 0;
        position = position >= 0 ? chunk.ReadInt32(version, position) : -1;
        if (position >= 0 && version != GetVersionCode()) {
            return -1;
        }
        const int end = UnserializeParams(chunk, position);
        RequestControlsRedraw();
        return end;
    }

    void OnParameterChanged(int paramIndex) override {
        std::lock_guard lock(GetMutex());
        changed.push_back(paramIndex);
    }
    void OnPresetRestored() override { ++presetsRestored; }

    void SetValues(std::initializer_list<double> values) {
        int i = 0;
        for (double v : values) {
            GetParam(i++)->SetValue(v);
        }
    }

    RecordingEditor* editor = nullptr;
    std::vector<int> changed;
    int presetsRestored = 0;
};

} // namespace cindermill::test
