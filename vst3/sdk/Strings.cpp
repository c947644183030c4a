/*
 * Copies and converts text between 8-bit and UTF-16 forms. The bounded copies share one loop and
 * differ only in the conversion passed to it, while toUtf8 grows a string of its own. The table
 * converts under a mutex and hands out pointers into its map, so its entries must stay in place.
 */
#include "vst3/sdk/Strings.h"

#include <cstring>
#include <utility>

namespace vst3 {

namespace {

template <class Dest, class Source, class Convert>
void copyCut(Dest* dest, int32 capacity, const Source* source, Convert convert) noexcept {
    if (dest == nullptr || capacity <= 0) {
        return;
    }
    int32 count = 0;
    if (source != nullptr) {
        // The bound is tested before the source is read, so at most capacity - 1 source units are
        // touched, even with no terminator.
        while (count < capacity - 1 && source[count] != 0) {
            dest[count] = convert(source[count]);
            ++count;
        }
    }
    // At least one unit is left here, so the text is terminated even when cut.
    std::memset(dest + count, 0, sizeof(Dest) * static_cast<std::size_t>(capacity - count));
}

TChar widenByte(char8 c) noexcept {
    // char may be signed: without the step through unsigned char, byte 0xE9 would become 0xFFE9
    // instead of 0x00E9.
    return static_cast<TChar>(static_cast<unsigned char>(c));
}

} // namespace

int32 stringLength(const TChar* text) noexcept {
    int32 length = 0;
    if (text != nullptr) {
        while (text[length] != 0) {
            ++length;
        }
    }
    return length;
}

void copyString(TChar* dest, int32 capacity, const TChar* source) noexcept {
    copyCut(dest, capacity, source, [](TChar c) { return c; });
}

void copyString(char8* dest, int32 capacity, const char8* source) noexcept {
    copyCut(dest, capacity, source, [](char8 c) { return c; });
}

void widen(TChar* dest, int32 capacity, const char8* source) noexcept {
    copyCut(dest, capacity, source, widenByte);
}

void narrow(char8* dest, int32 capacity, const TChar* source) noexcept {
    copyCut(dest, capacity, source, [](TChar c) { return static_cast<char8>(c & 0xFFu); });
}

std::string toUtf8(const TChar* text) {
    std::string out;
    const int32 length = stringLength(text);
    for (int32 i = 0; i < length; ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Each half carries ten bits: 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The extra increment keeps the low half from being read again as unpaired.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

ConstStringTable& ConstStringTable::instance() noexcept {
    static ConstStringTable table;
    return table;
}

const char16* ConstStringTable::getString(const char8* text) noexcept {
    if (text == nullptr) {
        return nullptr;
    }
    try {
        // Locking and allocating can both throw, and an exception leaving this noexcept function
        // would end the program.
        std::lock_guard<std::mutex> lock(mMutex);
        if (auto found = mStrings.find(text); found != mStrings.end()) {
            return found->second.c_str();
        }
        std::u16string converted(std::strlen(text), u'\0');
        for (std::size_t i = 0; i < converted.size(); ++i) {
            converted[i] = widenByte(text[i]);
        }
        // Rehashing an unordered_map does not move its elements, so pointers returned earlier stay
        // valid while no entry is erased or changed.
        return mStrings.emplace(text, std::move(converted)).first->second.c_str();
    } catch (...) {
        return u"";
    }
}

} // namespace vst3
