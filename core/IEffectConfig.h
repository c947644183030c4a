#pragma once

#include <cstdint>
#include <string_view>

namespace cindermill {

// Plug-in format codes stored as the API kind.
inline constexpr int32_t kApiVst3 = 1;
inline constexpr int32_t kApiLv2 = 2;

// Packs four characters into a 32-bit code, the first character in the top byte.
constexpr int32_t MakeFourCharCode(char a, char b, char c, char d) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

// Construction arguments of a plug-in object.
struct IEffectConfig {
    int32_t declaredParameterCount = 0; // blank parameters created, and the count used by state and presets
    std::string_view channelText = "1-1 2-2";
    int32_t presetCount = 0;
    std::string_view effectName;
    std::string_view makerName;
    int32_t version = 0; // major << 16 | minor << 8 | third version number
    int32_t uniqueId = 0;
    int32_t makerId = 0;
    int32_t latency = 0;
    // The largest latency the effect may switch to while running (SetLatencyFromEffect); the bypass delay
    // line reserves room for it. Below the latency counts as the latency.
    int32_t maxLatency = 0;
    bool midiInput = false;
    bool instrument = false;
};

} // namespace cindermill
