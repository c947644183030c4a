#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace cindermill {

// One legal channel configuration: input count and output count.
struct IChannelPair {
    int32_t inputs = 0;
    int32_t outputs = 0;
};

// Parses a list of "inputs-outputs" items separated by spaces, such as "1-1 2-2". A number that cannot be
// read is 0; every item, even one that does not parse, yields a pair.
std::vector<IChannelPair> ParseChannelText(std::string_view text);

// One input channel. Its data slot is the entry of the plug-in's input data array through which the
// effect reads the channel: a host buffer, or the scratch buffer (converted 32-bit input, or the stand-in
// for a disconnected input).
struct IInputChannel {
    bool connected = false;
    double** dataSlot = nullptr;
    std::vector<double> scratch;
};

// One output channel. While processing in 32 bits the effect writes into the scratch buffer and the core
// narrows it into floatDestination (the host's buffer); a disconnected output writes into its scratch.
struct IOutputChannel {
    bool connected = false;
    double** dataSlot = nullptr;
    float* floatDestination = nullptr;
    std::vector<double> scratch;
};

} // namespace cindermill
