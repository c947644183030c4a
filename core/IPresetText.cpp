// The preset source text writer of IEffectBase.
#include "core/IEffectBase.h"
#include "core/IPresetTextReader.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace cindermill {

bool IEffectBase::WritePresetText(const char* path, std::span<const std::string_view> enumNames,
                                  std::string_view presetName) const {
    if (path == nullptr || enumNames.size() < static_cast<std::size_t>(mDeclaredParameterCount)) {
        return false;
    }
    const std::string text = FormatPresetText(enumNames, presetName);
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        return false;
    }
    // A short write or a failing close (a full disk) is a failed save, not a saved preset.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

std::string IEffectBase::FormatPresetText(std::span<const std::string_view> enumNames,
                                          std::string_view presetName) const {
    const int count = mDeclaredParameterCount;
    if (enumNames.size() < static_cast<std::size_t>(count)) {
        return {};
    }
    std::string text = "  ";
    text += kPresetTextHead;
    // A name ends at a NUL character, as a C string would.
    text += EscapePresetTextName(presetName.substr(0, presetName.find('\0')));
    text += "\",";
    text += std::to_string(count);
    for (int i = 0; i < count; ++i) {
        const IParameter& param = *mParameters[static_cast<std::size_t>(i)];
        text += ",  ";
        text += enumNames[static_cast<std::size_t>(i)];
        text += ", ";
        switch (param.Kind()) {
        case kParamBool:
            text += param.Value() >= 0.5 ? "true" : "false";
            break;
        case kParamInt:
        case kParamEnum:
            text += std::to_string(param.IntValue());
            break;
        default: {
            // Six decimals with a point whatever the process locale, so the reader can take it back.
            char number[400];
            const auto result =
                std::to_chars(number, number + sizeof(number), param.Value(), std::chars_format::fixed, 6);
            text.append(number, static_cast<std::size_t>(result.ptr - number));
            break;
        }
        }
    }
    text += ");\n";
    return text;
}

} // namespace cindermill
