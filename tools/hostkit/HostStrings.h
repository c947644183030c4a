#pragma once
// Text conversions between the host's 8-bit texts and the interface's UTF-16 fields.

#include "vst3/sdk/Types.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace cindermill::hostkit {

// UTF-8 form of a zero-terminated UTF-16 text of at most maxUnits units (null gives ""). An unpaired
// surrogate becomes U+FFFD.
[[nodiscard]] std::string ToUtf8(const vst3::char16* text, std::size_t maxUnits = 128);

// Writes text into a UTF-16 field of capacity units: UTF-8 decoded (an invalid byte stands for itself),
// cut to capacity - 1 units, zero-terminated and zero-filled.
void ToUtf16(std::string_view text, vst3::char16* field, std::size_t capacity);

template <std::size_t N>
void ToUtf16(std::string_view text, vst3::char16 (&field)[N]) {
    ToUtf16(text, field, N);
}

} // namespace cindermill::hostkit
