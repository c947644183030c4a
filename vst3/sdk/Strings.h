#pragma once
// Text helpers for the fixed-size fields of the interface: 8-bit texts are widened byte by byte to
// UTF-16 (each byte one unit, 0x80…0xFF as U+0080…U+00FF) and every copy is cut to the field,
// always zero-terminated and zero-filled to the end.

#include "vst3/sdk/Types.h"

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vst3 {

/// Number of units before the terminating zero; 0 for null.
int32 stringLength(const TChar* text) noexcept;

/// Copies at most capacity - 1 units of `source` (null = empty).
void copyString(TChar* dest, int32 capacity, const TChar* source) noexcept;
/// Copies at most capacity - 1 bytes of `source` (null = empty).
void copyString(char8* dest, int32 capacity, const char8* source) noexcept;
/// Widens at most capacity - 1 bytes of `source` (null = empty), one byte to one unit.
void widen(TChar* dest, int32 capacity, const char8* source) noexcept;
/// Narrows at most capacity - 1 units of `source` (null = empty) by keeping each unit's low byte.
void narrow(char8* dest, int32 capacity, const TChar* source) noexcept;

template <std::size_t N>
void copyString(TChar (&dest)[N], const TChar* source) noexcept {
    copyString(dest, static_cast<int32>(N), source);
}
template <std::size_t N>
void copyString(char8 (&dest)[N], const char8* source) noexcept {
    copyString(dest, static_cast<int32>(N), source);
}
template <std::size_t N>
void widen(TChar (&dest)[N], const char8* source) noexcept {
    widen(dest, static_cast<int32>(N), source);
}
template <std::size_t N>
void narrow(char8 (&dest)[N], const TChar* source) noexcept {
    narrow(dest, static_cast<int32>(N), source);
}

/// UTF-8 encoding of a UTF-16 text (null = empty); an unpaired surrogate becomes U+FFFD.
/// Allocates: not for interface methods without a try block.
std::string toUtf8(const TChar* text);

/// Turns constant 8-bit texts into UTF-16 once: keyed by the address of the text, the first
/// request converts the whole text (widened byte by byte) and later requests for the same address
/// return that copy, which lives until the module is unloaded. Thread-safe.
class ConstStringTable {
public:
    static ConstStringTable& instance() noexcept;

    /// The UTF-16 copy of `text`; null for null, an empty text when memory runs out.
    const char16* getString(const char8* text) noexcept;

private:
    ConstStringTable() = default;

    std::mutex mMutex;
    std::unordered_map<const char8*, std::u16string> mStrings;
};

} // namespace vst3
