#include "core/IPresetTextReader.h"

#include "core/IEffectBase.h"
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

} // namespace

IPresetTextReader::IPresetTextReader(const IEffectBase& plugin, std::span<const std::string_view> enumNames) {
    const int count = plugin.GetDeclaredParameterCount();
    for (int i = 0; i < count; ++i) {
        const IParameter* param = plugin.GetParam(i);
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

int IPresetTextReader::NamedCount() const {
    return static_cast<int>(std::count(mNamed.begin(), mNamed.end(), true));
}

int IPresetTextReader::FindName(std::string_view cleanedToken) const {
    for (std::size_t i = 0; i < mNames.size(); ++i) {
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
    static constexpr std::string_view kHead = "MakePresetFromNamedParams(\"";
    if (const auto head = text.find(kHead); head != std::string_view::npos) {
        if (const auto end = text.find("\",", head + kHead.size()); end != std::string_view::npos) {
            std::string count(text.substr(end + 2, 16));
            RemoveChar(count, ' ');
            if (!count.empty() && count[0] >= '0' && count[0] <= '9') {
                mHeadCount = ParseLeadingInt(count);
            }
        }
    }

    std::string_view rest = text;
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
