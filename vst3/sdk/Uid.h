#pragma once
// Interface and class identifiers: 16 bytes built from four 32-bit words in the byte layout of the
// platform, compared byte for byte.

#include "vst3/sdk/Types.h"

#include <cstring>

namespace vst3 {

class Uid {
public:
    constexpr Uid() = default;

    /// Builds the identifier written as the four words l1 l2 l3 l4.
    constexpr Uid(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
        if constexpr (kComUidLayout) {
            putLittle(0, l1, 4);
            putLittle(4, l2 >> 16, 2);
            putLittle(6, l2 & 0xFFFFu, 2);
        } else {
            putBig(0, l1);
            putBig(4, l2);
        }
        putBig(8, l3);
        putBig(12, l4);
    }

    /// Copies 16 bytes; a null pointer gives the all-zero identifier.
    static Uid fromBytes(const char* bytes) noexcept {
        Uid uid;
        if (bytes != nullptr) {
            std::memcpy(uid.mBytes, bytes, sizeof(uid.mBytes));
        }
        return uid;
    }

    /// Word 0 … 3 as it was written, read back from this platform's layout.
    constexpr uint32 word(int index) const {
        if (kComUidLayout && index == 0) {
            return getLittle(0, 4);
        }
        if (kComUidLayout && index == 1) {
            return (getLittle(4, 2) << 16) | getLittle(6, 2);
        }
        return getBig(index * 4);
    }

    constexpr const char* data() const { return mBytes; }
    /// Lets an identifier be passed wherever the interface expects `const TUID`. Not offered by
    /// temporaries, whose bytes would be gone before a stored pointer is used.
    constexpr operator const char*() const& { return mBytes; }
    operator const char*() const&& = delete;

    /// The 32-digit upper-case hexadecimal text form (the same on every platform).
    void toString(char (&text)[33]) const noexcept;

    void copyTo(char* bytes) const noexcept {
        if (bytes != nullptr) {
            std::memcpy(bytes, mBytes, sizeof(mBytes));
        }
    }

    /// True when `bytes` (16 bytes, may be null) holds this identifier.
    bool matches(const char* bytes) const noexcept {
        return bytes != nullptr && std::memcmp(bytes, mBytes, sizeof(mBytes)) == 0;
    }

    friend constexpr bool operator==(const Uid& a, const Uid& b) {
        for (int i = 0; i < 16; ++i) {
            if (a.mBytes[i] != b.mBytes[i]) {
                return false;
            }
        }
        return true;
    }

private:
    constexpr void putBig(int at, uint32 value) {
        for (int i = 0; i < 4; ++i) {
            mBytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFFu);
        }
    }
    constexpr void putLittle(int at, uint32 value, int count) {
        for (int i = 0; i < count; ++i) {
            mBytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFFu);
        }
    }
    constexpr uint32 byteAt(int at) const { return static_cast<uint8>(mBytes[at]); }
    constexpr uint32 getBig(int at) const {
        return (byteAt(at) << 24) | (byteAt(at + 1) << 16) | (byteAt(at + 2) << 8) | byteAt(at + 3);
    }
    constexpr uint32 getLittle(int at, int count) const {
        uint32 value = 0;
        for (int i = count - 1; i >= 0; --i) {
            value = (value << 8) | byteAt(at + i);
        }
        return value;
    }

    char mBytes[16] = {};
};

/// Byte comparison of two raw identifiers; false when either is null.
inline bool isSameUid(const char* a, const char* b) noexcept {
    return a != nullptr && b != nullptr && std::memcmp(a, b, 16) == 0;
}

inline void Uid::toString(char (&text)[33]) const noexcept {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int w = 0; w < 4; ++w) {
        const uint32 value = word(w);
        for (int i = 0; i < 8; ++i) {
            text[w * 8 + i] = kDigits[(value >> (28 - 4 * i)) & 0xFu];
        }
    }
    text[32] = '\0';
}

} // namespace vst3
