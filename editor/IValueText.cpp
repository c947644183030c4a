/*
 * Prints values into a caller's buffer and reads typed numbers back, both through charconv, so
 * neither direction depends on the locale.
 */
#include "editor/IValueText.h"

#include "core/IParameter.h"
#include "core/IText.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace cindermill {

void FormatPlainValueText(const IParameter& parameter, double plain, char* text, std::size_t capacity) {
    if (text == nullptr || capacity == 0) {
        return;
    }
    if (parameter.NegateDisplay()) {
        plain = -plain;
    }
    // The largest double has 309 digits before the point, so with sign and point 89 bytes remain
    // for decimals.
    char number[400];
    std::to_chars_result result{number, std::errc()};
    // Infinity and NaN are shown as "0".
    if (!std::isfinite(plain)) {
        result = std::to_chars(number, number + sizeof(number), 0);
    } else if (parameter.Precision() > 0) {
        result = std::to_chars(number, number + sizeof(number), plain, std::chars_format::fixed,
                               parameter.Precision());
    } else {
        // Clamped before the cast, because converting a double outside int's range is undefined:
        // -2.7 prints "-2" and 3e9 prints "2147483647".
        const double truncated = std::trunc(plain);
        const double low = std::numeric_limits<int>::min();
        const double high = std::numeric_limits<int>::max();
        result =
            std::to_chars(number, number + sizeof(number),
                          static_cast<int>(truncated < low ? low : (truncated > high ? high : truncated)));
    }
    // to_chars writes no terminator, so one byte is kept for it: "12.50" with capacity 4 becomes
    // "12.".
    const auto length = std::min(static_cast<std::size_t>(result.ptr - number), capacity - 1);
    std::memcpy(text, number, length);
    text[length] = '\0';
}

double ReadLeadingNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsCSpace(text[start])) {
        ++start;
    }
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept a leading '+'.
    if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
        negative = text[start] == '-';
        ++start;
    }
    // Only digits and one point make a number here; from_chars would also take "inf" or "nan".
    std::size_t end = start;
    bool point = false;
    // Stops at a second point or any other character: "1.5.2" reads as 1.5 and "2e3" as 2.
    while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || (text[end] == '.' && !point))) {
        point = point || text[end] == '.';
        ++end;
    }
    double value = 0.0;
    const auto result =
        std::from_chars(text.data() + start, text.data() + end, value, std::chars_format::fixed);
    // Reached when no digit was found, as in "abc", "-" or ".", and also when the number is out of
    // double's range.
    if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

} // namespace cindermill
