#include "core/IText.h"

#include <climits>

namespace cindermill {

bool ReadLeadingInt(std::string_view text, std::size_t& position, int32_t& value) {
    std::size_t i = position;
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i >= text.size() || text[i] < '0' || text[i] > '9') {
        return false;
    }
    constexpr long long kLargestMagnitude = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLargestMagnitude) {
            magnitude = kLargestMagnitude;
        }
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    value = static_cast<int32_t>(signedValue > INT_MAX ? INT_MAX : signedValue);
    position = i;
    return true;
}

} // namespace cindermill
