/*
 * Lays out the LV2 ports for an effect's parameters and audio channels and gives them their
 * symbols. The constructor fixes the parameter order first, then collects the audio symbols, and
 * only then names the parameters, so that no name is used twice among them. The lookups afterwards
 * translate between port numbers, parameter indices and symbols from those stored lists.
 */
#include "lv2/ILv2PortPlan.h"

#include "core/IEditorDelegate.h"

#include <algorithm>
#include <cctype>

namespace cindermill {

namespace {

// Two channels give "in_l" and "in_r", a single one plain "in", and other counts a number from 1:
// channel 2 of 4 is "in_3".
std::string AudioSymbol(const char* direction, int channel, int channels) {
    if (channels == 2) {
        return std::string(direction) + (channel == 0 ? "_l" : "_r");
    }
    return std::string(direction) + (channels == 1 ? std::string() : "_" + std::to_string(channel + 1));
}

} // namespace

ILv2PortPlan::ILv2PortPlan(const IEditorDelegate& plugin, int audioInputs, int audioOutputs)
    : mAudioInputs(std::max(audioInputs, 0)), mAudioOutputs(std::max(audioOutputs, 0)) {
    // Blank entries of the list have no port, as they have no host parameter in any format.
    auto defined = [&plugin](int i) {
        const IParameter* param = plugin.GetParam(i);
        return param != nullptr && param->Kind() != kParamNone;
    };
    // Two passes put the parameters with version 0 ahead of later ones, each group in index order.
    // Versions 0, 5, 0 give the order 0, 2, 1 and mFirstReleaseParameters = 2. A later parameter
    // inserted mid-list therefore does not come between the earlier ones.
    for (const bool firstRelease : {true, false}) {
        for (int i = 0; i < plugin.GetParameterCount(); ++i) {
            if (defined(i) && (plugin.GetParam(i)->AddedInVersion() == 0) == firstRelease) {
                mParameters.push_back(i);
            }
        }
        if (firstRelease) {
            mFirstReleaseParameters = mParameters.size();
        }
    }
    // A parameter named like a fixed port ("Latency" beside the reported latency) or like an earlier
    // parameter gets a symbol of its own.
    std::vector<std::string> taken = {"enabled", "latency"};
    for (int c = 0; c < mAudioInputs; ++c) {
        taken.push_back(Symbol(AudioInputPort(c)));
    }
    for (int c = 0; c < mAudioOutputs; ++c) {
        taken.push_back(Symbol(AudioOutputPort(c)));
    }
    for (const int paramIndex : mParameters) {
        std::string symbol = SymbolOfName(plugin.GetParam(paramIndex)->Name());
        // Repeats until the symbol is free: "Latency" becomes "latency_setting", and a second one
        // "latency_setting_setting".
        while (std::find(taken.begin(), taken.end(), symbol) != taken.end()) {
            symbol += "_setting";
        }
        taken.push_back(symbol);
        mParameterSymbols.push_back(symbol);
    }
}

double ILv2PortPlan::PlainOfPortValue(const IParameter& param, float value) {
    if (param.Kind() == kParamBool) {
        return value > 0.0f ? 1.0 : 0.0;
    }
    return static_cast<double>(value);
}

uint32_t ILv2PortPlan::PortOfParameter(int paramIndex) const {
    for (std::size_t k = 0; k < mParameters.size(); ++k) {
        if (mParameters[k] == paramIndex) {
            return ParameterPortAt(k);
        }
    }
    // Reached for blank entries and for indices outside the list.
    return kNoPort;
}

int ILv2PortPlan::ParameterOfPort(uint32_t port) const {
    for (std::size_t k = 0; k < mParameters.size(); ++k) {
        if (ParameterPortAt(k) == port) {
            return mParameters[k];
        }
    }
    return -1;
}

std::string ILv2PortPlan::Symbol(uint32_t port) const {
    if (port < static_cast<uint32_t>(mAudioInputs)) {
        return AudioSymbol("in", static_cast<int>(port), mAudioInputs);
    }
    if (port < FirstParameterPort()) {
        return AudioSymbol("out", static_cast<int>(port) - mAudioInputs, mAudioOutputs);
    }
    if (port == EnabledPort()) {
        return "enabled";
    }
    if (port == LatencyPort()) {
        return "latency";
    }
    if (IsLevelPort(port)) {
        // Each side holds its peaks, then its RMS values, then one clip port. With two channels
        // and five ports a side, k = 7 is on the output side with within = 2, which gives
        // "out_rms_l".
        const uint32_t k = port - FirstLevelPort();
        const std::string side = k < LevelPortsPerSide() ? "in" : "out";
        const uint32_t within = k % LevelPortsPerSide();
        const auto channels = static_cast<uint32_t>(MeterChannels());
        if (within == 2 * channels) {
            return side + "_clip";
        }
        return AudioSymbol((side + (within < channels ? "_peak" : "_rms")).c_str(),
                           static_cast<int>(within % channels), MeterChannels());
    }
    // The symbol list is still shorter than the parameter list while the constructor fills it,
    // hence the second bound.
    for (std::size_t k = 0; k < mParameters.size() && k < mParameterSymbols.size(); ++k) {
        if (ParameterPortAt(k) == port) {
            return mParameterSymbols[k];
        }
    }
    return {};
}

// Runs of other characters become one underscore, written only when another letter or digit
// follows: "Low / High!" gives "low_high".
std::string ILv2PortPlan::SymbolOfName(const char* name) {
    std::string symbol;
    bool separate = false;
    for (const char* c = name; c != nullptr && *c != '\0'; ++c) {
        const auto u = static_cast<unsigned char>(*c);
        if (std::isalnum(u) != 0 && u < 0x80) {
            if (separate && !symbol.empty()) {
                symbol += '_';
            }
            symbol += static_cast<char>(std::tolower(u));
            separate = false;
        } else {
            separate = true;
        }
    }
    // A symbol starts with a letter or an underscore.
    if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol[0])) != 0) {
        // "3 Band" becomes "_3_band"; a null name or one without ASCII letters or digits becomes
        // "_".
        symbol.insert(symbol.begin(), '_');
    }
    return symbol;
}

} // namespace cindermill
