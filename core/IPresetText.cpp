// The preset source text writer.
#include "core/IEditorDelegate.h"
#include "core/IPresetTextReader.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace cindermill {

bool WritePresetTextFile(const char* path, const IEditorDelegate& parameters, int declaredCount,
                         std::span<const std::string_view> enumNames, std::string_view presetName) {
    if (path == nullptr) {
        return false;
    }
    const std::string text = FormatPresetText(parameters, declaredCount, enumNames, presetName);
    if (text.empty()) {
        return false;
    }
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        return false;
    }
    // A short write or a failing close (a full disk) is a failed save, not a saved preset.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

std::string FormatPresetText(const IEditorDelegate& parameters, int declaredCount,
                             std::span<const std::string_view> enumNames, std::string_view presetName) {
    const int count = declaredCount;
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
        const IParameter* found = parameters.GetParam(i);
        if (found == nullptr) {
            return {};
        }
        const IParameter& param = *found;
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
