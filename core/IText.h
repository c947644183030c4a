#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace cindermill {

// Copies text into a fixed NUL-terminated field of Size bytes, cutting it to Size - 1 bytes.
template <std::size_t Size>
void CopyFixedText(char (&field)[Size], std::string_view text) {
    static_assert(Size > 0);
    const std::size_t length = text.size() < Size - 1 ? text.size() : Size - 1;
    if (length > 0) {
        std::memcpy(field, text.data(), length);
    }
    field[length] = '\0';
}

} // namespace cindermill
