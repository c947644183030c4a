#pragma once
// The version code a state of the effect begins with, as the tools read it to say which release wrote a
// state: major * 10000 + minor * 100 + third (10003 for 1.0.3), a 32-bit little-endian number.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace cindermill::hostkit {

/// The first four bytes of state as a version code; none for a shorter state.
[[nodiscard]] inline std::optional<int32_t> StateVersionCode(std::span<const uint8_t> state) {
    if (state.size() < 4) {
        return std::nullopt;
    }
    return static_cast<int32_t>(static_cast<uint32_t>(state[0]) | static_cast<uint32_t>(state[1]) << 8 |
                                static_cast<uint32_t>(state[2]) << 16 |
                                static_cast<uint32_t>(state[3]) << 24);
}

/// "1.0.3" for 10003.
[[nodiscard]] inline std::string VersionCodeText(int32_t code) {
    return std::to_string(code / 10000) + "." + std::to_string(code / 100 % 100) + "." +
           std::to_string(code % 100);
}

} // namespace cindermill::hostkit
