#pragma once

#include "core/IEffectBase.h"

namespace cindermill {

// The VST 3 binding of the plug-in core. This first version holds only the construction steps that need
// no host: every channel connected, the bypass delay line, the bus names. The host-facing faces are added
// on top of it.
class IEffectVST3 : public IEffectBase {
public:
    explicit IEffectVST3(const IEffectConfig& config);

    void BeginParameterGesture(int) override {}
    void ReportParameterToHost(int, double) override {}
    void EndParameterGesture(int) override {}
    void ReportPresetChangeToHost() override {}
    int64_t GetSamplePosition() override { return 0; }
    double GetHostTempo() override { return 0.0; }
    void GetTimeSignature(int& numerator, int& denominator) override {
        numerator = 0;
        denominator = 0;
    }
    void GetTransportInfo(ITransportInfo& info) override { info = {}; }
    void ResizeEditor(int, int) override {}
    bool SendMidiMessage(const IMidiMessage&) override { return false; }
};

} // namespace cindermill
