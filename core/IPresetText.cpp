// The preset source text writer of IEffectBase.
#include "core/IEffectBase.h"

#include <charconv>
#include <cstdio>

namespace cindermill {

bool IEffectBase::WritePresetText(const char* path, std::span<const std::string_view> enumNames,
                                  std::string_view presetName) const {
    const int count = mDeclaredParameterCount;
    if (path == nullptr || enumNames.size() < static_cast<std::size_t>(count)) {
        return false;
    }
    std::FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        return false;
    }
    std::fprintf(file, "  MakePresetFromNamedParams(\"%.*s\",%d", static_cast<int>(presetName.size()),
                 presetName.data(), count);
    for (int i = 0; i < count; ++i) {
        const IParameter& param = *mParameters[static_cast<std::size_t>(i)];
        const std::string_view name = enumNames[static_cast<std::size_t>(i)];
        std::fprintf(file, ",  %.*s, ", static_cast<int>(name.size()), name.data());
        switch (param.Kind()) {
        case kParamBool:
            std::fputs(param.Value() >= 0.5 ? "true" : "false", file);
            break;
        case kParamInt:
        case kParamEnum:
            std::fprintf(file, "%d", param.IntValue());
            break;
        default: {
            // Six decimals with a point whatever the process locale, so the reader can take it back.
            char number[400];
            const auto result =
                std::to_chars(number, number + sizeof(number), param.Value(), std::chars_format::fixed, 6);
            std::fwrite(number, 1, static_cast<std::size_t>(result.ptr - number), file);
            break;
        }
        }
    }
    std::fputs(");\n", file);
    std::fclose(file);
    return true;
}

} // namespace cindermill
