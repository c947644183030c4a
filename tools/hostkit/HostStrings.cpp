/*
 * Converts text between UTF-8 and fixed-size UTF-16 fields. Towards UTF-16, code points are
 * decoded one at a time and written as one unit or a surrogate pair while the terminator still
 * fits; towards UTF-8, the field is first copied into a bounded string, which supplies the
 * terminator the conversion needs.
 */
#include "tools/hostkit/HostStrings.h"

#include "vst3/sdk/Strings.h"

#include <algorithm>

namespace cindermill::hostkit {

namespace {

// Decodes one UTF-8 sequence at text[i]; an invalid byte decodes as itself.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        c = lead & 0x07;
    } else {
        ++i;
        return lead;
    }
    if (i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return lead;
    }
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is consumed, so the byte that broke the sequence is decoded
            // afresh: C3 41 gives U+00C3, then A.
            ++i;
            return lead;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return lead;
    }
    i += static_cast<std::size_t>(length);
    return c;
}

} // namespace

std::string ToUtf8(const vst3::char16* text, std::size_t maxUnits) {
    if (text == nullptr) {
        return {};
    }
    // The field need not hold a terminator within maxUnits.
    std::u16string bounded;
    for (std::size_t i = 0; i < maxUnits && text[i] != 0; ++i) {
        bounded += text[i];
    }
    return vst3::toUtf8(bounded.c_str());
}

void ToUtf16(std::string_view text, vst3::char16* field, std::size_t capacity) {
    if (field == nullptr || capacity == 0) {
        return;
    }
    std::size_t used = 0;
    std::size_t i = 0;
    while (i < text.size() && used + 1 < capacity) {
        const char32_t c = DecodeUtf8(text, i);
        if (c >= 0x10000) {
            // A pair is written whole or not at all: with capacity 128 and 126 units used, it
            // would take the terminator's place.
            if (used + 2 >= capacity) {
                break;
            }
            // U+1F600 leaves 0xF600 after the subtraction: the top bits 0x3D give D83D, the low
            // ten bits 0x200 give DE00.
            field[used++] = static_cast<vst3::char16>(0xD800 + ((c - 0x10000) >> 10));
            field[used++] = static_cast<vst3::char16>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            field[used++] = static_cast<vst3::char16>(c);
        }
    }
    std::fill(field + used, field + capacity, vst3::char16{0});
}

} // namespace cindermill::hostkit
