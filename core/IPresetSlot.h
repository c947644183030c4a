#pragma once

#include "core/IStateChunk.h"

#include <cstddef>

namespace cindermill {

// Longest preset name, in bytes, without the terminating NUL.
inline constexpr std::size_t kPresetNameLength = 255;

// One entry of the preset bank. The name lives in a fixed field and the chunk's storage is reserved in
// advance, so filling an empty slot (which can happen on the audio thread) allocates nothing.
struct IPresetSlot {
    bool initialized = false;
    char name[kPresetNameLength + 1] = "empty";
    IStateChunk chunk;
};

} // namespace cindermill
