#include "core/IPresetTextReader.h"

#include "core/IEditorDelegate.h"
#include "core/IText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace cindermill {

namespace {

void RemoveChar(std::string& text, char c) {
    std::erase(text, c);
}

// Removes every carriage return together with the character that follows it.
void RemoveCarriageReturnPairs(std::string& text) {
    std::string::size_type out = 0;
    for (std::string::size_type in = 0; in < text.size(); ++in) {
        // The characters a, CR, LF, b become ab, and a CR at the very end just ends the loop. The
        // write position never passes the read position, so the copy works in place.
        if (text[in] == '\r') {
            ++in; // also drop the next character, if there is one
            continue;
        }
        text[out++] = text[in];
    }
    text.resize(out);
}

std::string CleanNameToken(std::string_view token) {
    std::string text(token);
    // Pairs go before spaces, so a CR followed by a space and a name loses the space and not the
    // name's first letter. A line feed without a CR before it stays and prevents a match.
    RemoveCarriageReturnPairs(text);
    RemoveChar(text, ' ');
    RemoveChar(text, ';');
    return text;
}

std::string CleanValueToken(std::string_view token) {
    std::string text(token);
    RemoveChar(text, ' ');
    RemoveChar(text, ';');
    RemoveCarriageReturnPairs(text);
    return text;
}

std::string_view SkipLeadingSpace(std::string_view text) {
    std::string_view::size_type i = 0;
    while (i < text.size() && IsCSpace(text[i])) {
        ++i;
    }
    return text.substr(i);
}

// Leading decimal integer (optional sign, digits), saturated to the 32-bit range; 0 when there is none.
int ParseLeadingInt(std::string_view text) {
    std::size_t position = 0;
    int32_t value = 0;
    ReadLeadingInt(text, position, value);
    return value;
}

// Leading decimal floating-point number; 0 when there is none, NaN when it is not representable.
double ParseLeadingDouble(std::string_view text) {
    text = SkipLeadingSpace(text);
    // from_chars accepts neither leading white space nor a plus sign, so both are taken off by
    // hand. A second sign is refused here, or "+-5" would read as -5.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
            return 0.0;
        }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range) {
        return NAN;
    }
    return error == std::errc() ? value : 0.0;
}

// A value token as the writer writes it: a number with nothing after it, true or false.
bool IsWholeValue(std::string_view token) {
    if (token == "true" || token == "false") {
        return true;
    }
    if (!token.empty() && token.front() == '-') {
        token.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    return !token.empty() && error == std::errc() && end == token.data() + token.size() &&
           token.front() != '-';
}

} // namespace

std::string EscapePresetTextName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

IPresetTextName ReadPresetTextName(std::string_view text) {
    IPresetTextName result;
    const std::size_t head = text.find(kPresetTextHead);
    if (head == std::string_view::npos) {
        return result;
    }
    result.found = true;
    const std::size_t start = head + kPresetTextHead.size();
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
            result.name += text[++i];
        } else if (text[i] == '"') {
            result.end = i + 1;
            return result;
        } else {
            result.name += text[i];
        }
    }
    // No closing quote read the new way: an older text, whose name ends at its first quote.
    const std::size_t quote = text.find('"', start);
    result.name = std::string(text.substr(start, quote == std::string_view::npos ? 0 : quote - start));
    result.end = quote == std::string_view::npos ? start : quote + 1;
    return result;
}

bool IsPresetTextCutShort(std::string_view text) {
    const IPresetTextName head = ReadPresetTextName(text);
    if (!head.found) {
        return false;
    }
    if (head.end == 0 || text[head.end - 1] != '"') {
        return true;
    }
    std::string_view rest = text.substr(head.end);
    std::vector<std::string_view> tokens;
    for (;;) {
        const std::size_t comma = rest.find(',');
        tokens.push_back(rest.substr(0, comma));
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    // "" between the quote and the first comma, the count, then a name and a value per pair, the last
    // value followed by ");".
    if (tokens.size() < 2 || !TrimSpace(tokens[0]).empty()) {
        return true;
    }
    std::size_t position = 0;
    int32_t count = -1;
    const std::string_view countText = TrimSpace(tokens[1]);
    std::string_view last = TrimSpace(tokens.back());
    if (!last.ends_with(");")) {
        return true;
    }
    last.remove_suffix(2);
    tokens.back() = last;
    if (tokens.size() == 2) {
        return !(ReadLeadingInt(last, position, count) && position == last.size() && count == 0);
    }
    if (!ReadLeadingInt(countText, position, count) || position != countText.size() || count < 0 ||
        tokens.size() != 2 + 2 * static_cast<std::size_t>(count)) {
        return true;
    }
    for (std::size_t i = 2; i < tokens.size(); i += 2) {
        if (TrimSpace(tokens[i]).empty() || !IsWholeValue(TrimSpace(tokens[i + 1]))) {
            return true;
        }
    }
    return false;
}

IPresetTextReader::IPresetTextReader(const IEditorDelegate& parameters, int declaredCount,
                                     std::span<const std::string_view> enumNames) {
    const int count = declaredCount;
    for (int i = 0; i < count; ++i) {
        const IParameter* param = parameters.GetParam(i);
        mNames.push_back(static_cast<std::size_t>(i) < enumNames.size()
                             ? enumNames[static_cast<std::size_t>(i)]
                             : std::string_view{});
        mKinds.push_back(param != nullptr ? param->Kind() : kParamNone);
        mDefaults.push_back(param != nullptr ? param->DefaultValue() : 0.0);
    }
    mValues.assign(static_cast<std::size_t>(count), 0.0);
    mNamed.assign(static_cast<std::size_t>(count), false);
}

bool IPresetTextReader::IsNamed(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < mNamed.size() &&
           mNamed[static_cast<std::size_t>(index)];
}

bool IPresetTextReader::ValueToApply(int index, double& plain) const {
    if (index < 0 || static_cast<std::size_t>(index) >= mValues.size()) {
        return false;
    }
    const auto at = static_cast<std::size_t>(index);
    if (mNamed[at]) {
        plain = mValues[at];
        return true;
    }
    if (mHeadCount >= 0 && index >= mHeadCount) {
        plain = mDefaults[at];
        return true;
    }
    return false;
}

int IPresetTextReader::NamedCount() const {
    return static_cast<int>(std::count(mNamed.begin(), mNamed.end(), true));
}

int IPresetTextReader::FindName(std::string_view cleanedToken) const {
    for (std::size_t i = 0; i < mNames.size(); ++i) {
        // A missing name is stored as an empty view; without this test the empty token in ",,"
        // would match it.
        if (!mNames[i].empty() && mNames[i] == cleanedToken) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

double IPresetTextReader::ReadValue(int paramIndex, std::string_view cleanedToken) const {
    switch (mKinds[static_cast<std::size_t>(paramIndex)]) {
    case kParamBool:
        return cleanedToken == "true" ? 1.0 : 0.0;
    case kParamInt:
    case kParamEnum: // written as an integer, so read as one
        return ParseLeadingInt(cleanedToken);
    default:
        return ParseLeadingDouble(cleanedToken);
    }
}

void IPresetTextReader::ParsePresetText(std::string_view text) {
    mValues.assign(mValues.size(), 0.0);
    mNamed.assign(mNamed.size(), false);
    mHeadCount = -1;
    // The head: MakePresetFromNamedParams("NAME",COUNT, ...
    const IPresetTextName head = ReadPresetTextName(text);
    if (head.found && head.end > 0 && head.end < text.size() && text[head.end] == ',') {
        std::string count(text.substr(head.end + 1, 16));
        RemoveChar(count, ' ');
        if (!count.empty() && count[0] >= '0' && count[0] <= '9') {
            mHeadCount = ParseLeadingInt(count);
        }
    }

    // The name is no part of the pairs, whatever it holds.
    std::string_view rest = text.substr(head.end);
    bool more = true;
    // Takes the next comma-separated token; the last one runs to the end of the text.
    auto nextToken = [&rest, &more]() {
        const auto comma = rest.find(',');
        std::string_view token = rest.substr(0, comma);
        if (comma == std::string_view::npos) {
            more = false;
            rest = {};
        } else {
            rest.remove_prefix(comma + 1);
        }
        return token;
    };

    while (more) {
        const int paramIndex = FindName(CleanNameToken(nextToken()));
        if (paramIndex < 0) {
            continue;
        }
        double value = 0.0;
        if (more) {
            value = ReadValue(paramIndex, CleanValueToken(nextToken()));
        }
        const auto index = static_cast<std::size_t>(paramIndex);
        mValues[index] = std::isfinite(value) ? value : mDefaults[index];
        mNamed[index] = true;
    }
}

} // namespace cindermill
