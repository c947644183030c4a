#pragma once
// Compile-time comparison of an identifier with the byte image hosts hold for it.

#include "vst3/sdk/Uid.h"

#include <string_view>

namespace vst3 {

namespace uid_image_detail {
constexpr int HexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
} // namespace uid_image_detail

/// True when the identifier's bytes are the image written as 16 upper-case hexadecimal pairs (blanks
/// between them are ignored).
constexpr bool HasUidImage(const Uid& uid, std::string_view image) {
    using uid_image_detail::HexDigit;
    int byte = 0;
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (image[i] == ' ') {
            continue;
        }
        if (i + 1 >= image.size() || byte >= 16 || HexDigit(image[i]) < 0 || HexDigit(image[i + 1]) < 0) {
            return false;
        }
        const int value = HexDigit(image[i]) * 16 + HexDigit(image[i + 1]);
        if (static_cast<unsigned char>(uid.data()[byte]) != value) {
            return false;
        }
        ++byte;
        ++i;
    }
    return byte == 16;
}

/// The image of this platform out of the two: Windows (COM layout) or every other system.
constexpr bool HasUidImages(const Uid& uid, std::string_view otherSystems, std::string_view windows) {
    return HasUidImage(uid, kComUidLayout ? windows : otherSystems);
}

} // namespace vst3
