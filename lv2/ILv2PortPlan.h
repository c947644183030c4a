#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cindermill {

class IEffectBase;

// The ports of the LV2 plug-in, derived from the core's channels and parameter list so that the plug-in,
// its UI and the Turtle written at build time cannot disagree: the audio inputs, the audio outputs, one
// control input per defined parameter of the first release (in index order), the host bypass ("enabled",
// lv2:enabled), the latency output, and then one control input per parameter added by a later release
// (IParameter::AddedInVersion, in index order). Ports are only ever appended, so every port of an older
// release keeps its index, and the appended ones are optional (lv2:connectionOptional): a host that
// leaves one unconnected gets the parameter's default. A port's symbol is its stable key; changing one
// needs a new plug-in URI.
class ILv2PortPlan {
public:
    static constexpr uint32_t kNoPort = UINT32_MAX;

    ILv2PortPlan() = default;
    // The ports of a plug-in with channels audio inputs and as many outputs, or (0) with all the core's.
    explicit ILv2PortPlan(const IEffectBase& plugin, int channels = 0);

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
    // The parameter of every parameter port, in port order (the first release's, then the appended ones).
    [[nodiscard]] const std::vector<int>& ParameterPorts() const { return mParameters; }
    // The port of the k-th entry of ParameterPorts.
    [[nodiscard]] uint32_t ParameterPortAt(std::size_t k) const {
        return k < mFirstReleaseParameters
                   ? FirstParameterPort() + static_cast<uint32_t>(k)
                   : LatencyPort() + 1 + static_cast<uint32_t>(k - mFirstReleaseParameters);
    }
    // Whether the port is one a host may leave unconnected (a parameter added after the first release).
    [[nodiscard]] bool IsOptionalPort(uint32_t port) const {
        return port > LatencyPort() && port < PortCount();
    }
    [[nodiscard]] uint32_t FirstParameterPort() const {
        return static_cast<uint32_t>(mAudioInputs + mAudioOutputs);
    }
    [[nodiscard]] uint32_t EnabledPort() const {
        return FirstParameterPort() + static_cast<uint32_t>(mFirstReleaseParameters);
    }
    [[nodiscard]] uint32_t LatencyPort() const { return EnabledPort() + 1; }
    [[nodiscard]] uint32_t PortCount() const {
        return LatencyPort() + 1 + static_cast<uint32_t>(mParameters.size() - mFirstReleaseParameters);
    }

    // The symbol of a port ("in_l", "out_r", "in_gain", "enabled", "latency").
    [[nodiscard]] std::string Symbol(uint32_t port) const;
    // A parameter name as a port symbol: lower case, every run of other characters one underscore.
    [[nodiscard]] static std::string SymbolOfName(const char* name);

private:
    int mAudioInputs = 0;
    int mAudioOutputs = 0;
    std::vector<int> mParameters;
    std::vector<std::string> mParameterSymbols;
    std::size_t mFirstReleaseParameters = 0;
};

} // namespace cindermill
