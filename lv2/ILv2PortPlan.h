#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cindermill {

class IEditorDelegate;
class IParameter;

// The levels an effect reports to its editor's meters, per side (0 input, 1 output) and channel: linear
// peak and RMS amplitudes (1 is full scale) and whether a sample went above full scale lately.
struct ILv2Levels {
    static constexpr int kSides = 2;
    static constexpr int kChannels = 2;
    float peak[kSides][kChannels] = {};
    float rms[kSides][kChannels] = {};
    bool clipped[kSides] = {};
    int channels = kChannels; // 1 for the mono plug-in
};

// The ports of the LV2 plug-in, derived from the core's channels and parameter list so that the plug-in,
// its UI and the Turtle written at build time cannot disagree: the audio inputs, the audio outputs, one
// control input per defined parameter of the first release (in index order), the host bypass ("enabled",
// lv2:enabled), the latency output, and then one control input per parameter added by a later release
// (IParameter::AddedInVersion, in index order), and last the level outputs of the editor's meters: for the
// input, then the output, the peak of each channel, the RMS level of each channel and the clip flag.
// Ports are only ever appended, so every port of an older
// release keeps its index, and the appended ones are optional (lv2:connectionOptional): a host that
// leaves one unconnected gets the parameter's default. A port's symbol is its stable key; changing one
// needs a new plug-in URI.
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
        return port > LatencyPort() && port < FirstLevelPort();
    }
    [[nodiscard]] uint32_t FirstParameterPort() const {
        return static_cast<uint32_t>(mAudioInputs + mAudioOutputs);
    }
    [[nodiscard]] uint32_t EnabledPort() const {
        return FirstParameterPort() + static_cast<uint32_t>(mFirstReleaseParameters);
    }
    [[nodiscard]] uint32_t LatencyPort() const { return EnabledPort() + 1; }
    // The first port after the parameters: the level outputs start there.
    [[nodiscard]] uint32_t FirstLevelPort() const {
        return LatencyPort() + 1 + static_cast<uint32_t>(mParameters.size() - mFirstReleaseParameters);
    }
    // Level outputs per side: a peak and an RMS level per channel, and the clip flag.
    [[nodiscard]] uint32_t LevelPortsPerSide() const {
        return 2 * static_cast<uint32_t>(MeterChannels()) + 1;
    }
    [[nodiscard]] int MeterChannels() const { return mAudioInputs > 0 ? (mAudioInputs > 1 ? 2 : 1) : 1; }
    [[nodiscard]] uint32_t PeakPort(int side, int channel) const {
        return FirstLevelPort() + static_cast<uint32_t>(side) * LevelPortsPerSide() +
               static_cast<uint32_t>(channel);
    }
    [[nodiscard]] uint32_t RmsPort(int side, int channel) const {
        return PeakPort(side, MeterChannels()) + static_cast<uint32_t>(channel);
    }
    [[nodiscard]] uint32_t ClipPort(int side) const { return PeakPort(side, 2 * MeterChannels()); }
    [[nodiscard]] bool IsLevelPort(uint32_t port) const {
        return port >= FirstLevelPort() && port < PortCount();
    }
    [[nodiscard]] uint32_t PortCount() const { return FirstLevelPort() + 2 * LevelPortsPerSide(); }

    // A control port's float as the plain value of its parameter: a toggle is on for any value above 0,
    // as the format defines it; other values are clamped and stepped by whoever applies them.
    [[nodiscard]] static double PlainOfPortValue(const IParameter& param, float value);

    // The symbol of a port ("in_l", "out_r", "in_gain", "enabled", "latency", "in_peak_l", "out_clip").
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
