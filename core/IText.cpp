/*
 * Small text helpers that allocate nothing and ignore the process locale.
 */
#include "core/IText.h"

#include <climits>

namespace cindermill {

// Moves the ends of the view inward, so the result points into the caller's characters and lives
// no longer than they do.
std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && IsCSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsCSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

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
    // One more than INT_MAX, so that -2147483648 can be reached; a positive number is cut back to
    // INT_MAX below.
    constexpr long long kLargestMagnitude = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLargestMagnitude) {
            // Holding the magnitude here keeps the next multiplication in range while the
            // remaining digits are still consumed, so position ends after the whole number.
            magnitude = kLargestMagnitude;
        }
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    value = static_cast<int32_t>(signedValue > INT_MAX ? INT_MAX : signedValue);
    position = i;
    return true;
}

} // namespace cindermill
