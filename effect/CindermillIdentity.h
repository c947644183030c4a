#pragma once
// The product's identity, in one place: what the effect tells the core, what the module's factory shows
// hosts, the vendor's addresses for the editor, and the version the build checks against its own.

#include <cstdint>

namespace cindermill::identity {

inline constexpr const char kProductName[] = "Cindermill";
inline constexpr const char kVendorName[] = "Marrowline";
// The vendor's web address as the factory information holds it: a bare domain, without a scheme.
inline constexpr const char kVendorDomain[] = "marrowline.example";
// The page the editor's web link opens.
inline constexpr const char kVendorWebAddress[] = "https://marrowline.example/cindermill";
inline constexpr const char kVendorEmail[] = "support@marrowline.example";
// The host's category of the effect class.
inline constexpr const char kCategory[] = "Fx|Distortion";

// The version, from which its three forms follow.
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 1;
inline constexpr int kVersionThird = 0;
// Packed as the core keeps it: major << 16 | minor << 8 | third.
inline constexpr int32_t kVersionPacked = kVersionMajor << 16 | kVersionMinor << 8 | kVersionThird;
// As state chunks hold it: major * 10000 + minor * 100 + third.
inline constexpr int32_t kVersionCode = kVersionMajor * 10000 + kVersionMinor * 100 + kVersionThird;

// The version as text, "major.minor.third".
struct IVersionText {
    char text[16] = {};
};
constexpr IVersionText MakeVersionText(int major, int minor, int third) {
    IVersionText result;
    int at = 0;
    const int parts[3] = {major, minor, third};
    for (int p = 0; p < 3; ++p) {
        if (p > 0) {
            result.text[at++] = '.';
        }
        char digits[4] = {};
        int count = 0;
        for (int value = parts[p]; count == 0 || value > 0; value /= 10) {
            digits[count++] = static_cast<char>('0' + value % 10);
        }
        while (count > 0) {
            result.text[at++] = digits[--count];
        }
    }
    return result;
}
inline constexpr IVersionText kVersionText = MakeVersionText(kVersionMajor, kVersionMinor, kVersionThird);
static_assert(kVersionMajor >= 0 && kVersionMajor < 1000 && kVersionMinor >= 0 && kVersionMinor < 100 &&
              kVersionThird >= 0 && kVersionThird < 100);

// The class identifier of the effect as four 32-bit words: two fixed words, then the maker code "Krel"
// and the plug-in code "1V3i", each packed with its first character most significant.
inline constexpr uint32_t kClassIdWords[4] = {0xF2AEE70D, 0x00DE4F4E, 0x4B72656C, 0x31563369};
// The plug-in and maker codes as the core keeps them.
inline constexpr int32_t kUniqueId = static_cast<int32_t>(kClassIdWords[3]);
inline constexpr int32_t kMakerId = static_cast<int32_t>(kClassIdWords[2]);

} // namespace cindermill::identity
