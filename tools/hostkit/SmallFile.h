#pragma once
// Reading a small binary file whole (a saved state, a preset), as the tools take them from the command
// line: bounded, so a large file or an endless device is refused instead of read into memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cindermill::hostkit {

// A state or a preset is far smaller; a larger file is neither.
inline constexpr std::size_t kMaxSmallFileBytes = 1 << 20;

// Reads path whole into bytes: any readable file that is not a folder (a device or a FIFO too), or
// standard input for "-" when standardInput is set, holding 1 to kMaxSmallFileBytes bytes. False with a
// reason otherwise; what names the file in it ("the state file") and notA what a larger file cannot be
// ("state of an effect").
bool ReadSmallFile(const std::string& path, bool standardInput, std::string_view what, std::string_view notA,
                   std::vector<uint8_t>& bytes, std::string& error);

} // namespace cindermill::hostkit
