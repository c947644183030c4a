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

std::optional<double> ReadTypedNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsCSpace(text[start])) {
        ++start;
    }
    std::size_t end = text.size();
    while (end > start && IsCSpace(text[end - 1])) {
        --end;
    }
    bool negative = false;
    if (start < end && (text[start] == '+' || text[start] == '-')) {
        negative = text[start] == '-';
        ++start;
    }
    // Only digits and one separator make a number here; from_chars would also take "inf" or "nan".
    char number[64];
    std::size_t length = 0;
    bool separator = false;
    bool digit = false;
    for (std::size_t i = start; i < end; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
        } else {
            return std::nullopt;
        }
        if (length == sizeof(number)) {
            return std::nullopt;
        }
        number[length++] = c == ',' ? '.' : c;
    }
    if (!digit) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto result = std::from_chars(number, number + length, value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != number + length) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace cindermill
