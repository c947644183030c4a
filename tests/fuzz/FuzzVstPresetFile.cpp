// Fuzz target: bytes of any shape read as a VST 3 preset file. A file the reader accepts holds a state
// that is not empty, of the size asked for, inside the file, and chunks that share no byte; what it read
// is written again and reads back the same. Half of the inputs get a valid header first, so that the
// chunk list and the chunks are reached often.

#include "tests/fuzz/FuzzInput.h"
#include "tools/hostkit/VstPresetFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kClass = "F2AEE70D00DE4F4E4B72656C31563369";

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace cindermill::hostkit;
    cindermill::fuzz::FuzzInput input(data, size);
    const auto mode = input.Take<uint8_t>();
    // The state size asked for: any (0), or a small one.
    const std::size_t expected = (mode >> 1) % 4 == 0 ? 0 : (mode >> 3);
    const std::span<const uint8_t> rest = input.Rest();
    const std::size_t head = (mode & 1) != 0 ? 8 + kClass.size() : 0;
    std::vector<uint8_t> file(head + rest.size());
    if (head != 0) {
        std::memcpy(file.data(), "VST3\1\0\0\0", 8);
        std::memcpy(file.data() + 8, kClass.data(), kClass.size());
    }
    if (!rest.empty()) {
        std::memcpy(file.data() + head, rest.data(), rest.size());
    }

    VstPreset preset;
    std::string error;
    if (!ReadVstPreset(file, kClass, expected, preset, error)) {
        Check(!error.empty());
        return 0;
    }
    Check(!preset.componentState.empty());
    Check(expected == 0 || preset.componentState.size() == expected);
    Check(preset.componentState.size() <= file.size());
    for (std::size_t i = 0; i < preset.chunks.size(); ++i) {
        const VstPresetChunk& a = preset.chunks[i];
        Check(a.offset >= kVstPresetHeaderSize && a.offset + a.size <= file.size());
        for (std::size_t j = 0; j < i; ++j) {
            const VstPresetChunk& b = preset.chunks[j];
            Check(a.size == 0 || b.size == 0 || a.offset + a.size <= b.offset ||
                  b.offset + b.size <= a.offset);
        }
    }
    // Written again, it reads back as it was.
    const std::vector<uint8_t> again = MakeVstPreset(kClass, preset.componentState, {"", "", preset.name});
    VstPreset reread;
    Check(ReadVstPreset(again, kClass, expected, reread, error));
    Check(reread.componentState == preset.componentState);
    Check(preset.name.find('\0') != std::string::npos || reread.name == preset.name);
    return 0;
}
