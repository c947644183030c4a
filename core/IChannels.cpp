#include "core/IChannels.h"

#include <climits>

namespace cindermill {

namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Reads a decimal integer at position like "%d" does (leading white space, optional sign, digits),
// saturating at the 32-bit range. Returns false, leaving position as it was, when there is none.
bool ReadInt(std::string_view text, std::size_t& position, int32_t& value) {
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
    long long magnitude = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > INT_MAX) {
            magnitude = INT_MAX;
        }
        ++i;
    }
    value = static_cast<int32_t>(negative ? -magnitude : magnitude);
    position = i;
    return true;
}

} // namespace

std::vector<IChannelPair> ParseChannelText(std::string_view text) {
    std::vector<IChannelPair> pairs;
    std::size_t position = 0;
    while (true) {
        IChannelPair pair;
        std::size_t cursor = position;
        if (ReadInt(text, cursor, pair.inputs) && cursor < text.size() && text[cursor] == '-') {
            ++cursor;
            ReadInt(text, cursor, pair.outputs);
        }
        pairs.push_back(pair);
        const std::size_t space = text.find(' ', position);
        if (space == std::string_view::npos) {
            break;
        }
        position = space + 1;
    }
    return pairs;
}

} // namespace cindermill
