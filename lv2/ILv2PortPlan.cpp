#include "lv2/ILv2PortPlan.h"

#include "core/IEditorDelegate.h"

#include <algorithm>
#include <cctype>

namespace cindermill {

namespace {

std::string AudioSymbol(const char* direction, int channel, int channels) {
    if (channels == 2) {
        return std::string(direction) + (channel == 0 ? "_l" : "_r");
    }
    return std::string(direction) + (channels == 1 ? std::string() : "_" + std::to_string(channel + 1));
}

} // namespace

ILv2PortPlan::ILv2PortPlan(const IEditorDelegate& parameters, int audioInputs, int audioOutputs)
    : mAudioInputs(std::max(audioInputs, 0)), mAudioOutputs(std::max(audioOutputs, 0)) {
    for (int i = 0; i < parameters.GetParameterCount(); ++i) {
        const IParameter* param = parameters.GetParam(i);
        // Blank entries of the list have no port, as they have no host parameter in any format.
        if (param != nullptr && param->Kind() != kParamNone) {
            mParameters.push_back(i);
            mParameterSymbols.push_back(SymbolOfName(param->Name()));
        }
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
            return FirstParameterPort() + static_cast<uint32_t>(k);
        }
    }
    return kNoPort;
}

int ILv2PortPlan::ParameterOfPort(uint32_t port) const {
    if (port < FirstParameterPort() || port >= EnabledPort()) {
        return -1;
    }
    return mParameters[port - FirstParameterPort()];
}

std::string ILv2PortPlan::Symbol(uint32_t port) const {
    if (port < static_cast<uint32_t>(mAudioInputs)) {
        return AudioSymbol("in", static_cast<int>(port), mAudioInputs);
    }
    if (port < FirstParameterPort()) {
        return AudioSymbol("out", static_cast<int>(port) - mAudioInputs, mAudioOutputs);
    }
    if (port < EnabledPort()) {
        return mParameterSymbols[port - FirstParameterPort()];
    }
    if (port == EnabledPort()) {
        return "enabled";
    }
    return port == LatencyPort() ? "latency" : std::string();
}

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
        symbol.insert(symbol.begin(), '_');
    }
    return symbol;
}

} // namespace cindermill
