#pragma once

#include <cstddef>
#include <cstdint>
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

// Whether c is white space as the C library's isspace sees it in the "C" locale.
constexpr bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// text without the C white space at either end.
std::string_view TrimSpace(std::string_view text);

// Whether two texts are equal when ASCII letters are compared without regard to case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Reads a decimal integer at position the way "%d" does (leading white space, an optional sign, digits),
// saturated to the 32-bit range. On success moves position past the number and returns true; without a
// number returns false and leaves position and value as they were.
bool ReadLeadingInt(std::string_view text, std::size_t& position, int32_t& value);

} // namespace cindermill
