#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cindermill {

class IEditorDelegate;
class IParameter;

// The ports of the LV2 plug-in, derived from the core's channels and parameter list so that the plug-in,
// its UI and the Turtle written at build time cannot disagree: the audio inputs, the audio outputs, one
// control input per defined parameter (in index order), the host bypass ("enabled", lv2:enabled) and the
// latency output. A port's symbol is its stable key; changing one needs a new plug-in URI.
class ILv2PortPlan {
public:
    static constexpr uint32_t kNoPort = UINT32_MAX;

    ILv2PortPlan() = default;
    // The ports of a plug-in with the parameters of parameters (a port for each but the blank ones) and
    // these audio channel counts.
    ILv2PortPlan(const IEditorDelegate& parameters, int audioInputs, int audioOutputs);

    [[nodiscard]] int AudioInputs() const { return mAudioInputs; }
    [[nodiscard]] int AudioOutputs() const { return mAudioOutputs; }
    [[nodiscard]] uint32_t AudioInputPort(int channel) const { return static_cast<uint32_t>(channel); }
    [[nodiscard]] uint32_t AudioOutputPort(int channel) const {
        return static_cast<uint32_t>(mAudioInputs + channel);
    }
    // The control port of parameter paramIndex, or kNoPort for an index without one.
    [[nodiscard]] uint32_t PortOfParameter(int paramIndex) const;
    // The parameter of a control input port, or -1.
    [[nodiscard]] int ParameterOfPort(uint32_t port) const;
    // The parameter of every parameter port, in port order from FirstParameterPort on.
    [[nodiscard]] const std::vector<int>& ParameterPorts() const { return mParameters; }
    [[nodiscard]] uint32_t FirstParameterPort() const {
        return static_cast<uint32_t>(mAudioInputs + mAudioOutputs);
    }
    [[nodiscard]] uint32_t EnabledPort() const {
        return FirstParameterPort() + static_cast<uint32_t>(mParameters.size());
    }
    [[nodiscard]] uint32_t LatencyPort() const { return EnabledPort() + 1; }
    [[nodiscard]] uint32_t PortCount() const { return LatencyPort() + 1; }

    // A control port's float as the plain value of its parameter: a toggle is on for any value above 0,
    // as the format defines it; other values are clamped and stepped by whoever applies them.
    [[nodiscard]] static double PlainOfPortValue(const IParameter& param, float value);

    // The symbol of a port ("in_l", "out_r", "in_gain", "enabled", "latency").
    [[nodiscard]] std::string Symbol(uint32_t port) const;
    // A parameter name as a port symbol: lower case, every run of other characters one underscore.
    [[nodiscard]] static std::string SymbolOfName(const char* name);

private:
    int mAudioInputs = 0;
    int mAudioOutputs = 0;
    std::vector<int> mParameters;
    std::vector<std::string> mParameterSymbols;
};

} // namespace cindermill
