// The system font lookup through fontconfig.
#include "editor/raster/FontLookup.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>

namespace cindermill::raster {

// Asks fontconfig for its nearest face and accepts it only if the first family name it reports
// equals the one asked for. out is written only on success.
bool FindSystemFont(const std::string& family, bool bold, bool italic, FontFile& out) {
    if (family.empty()) {
        return false;
    }
    // This configuration belongs to the call and is destroyed at its end, so the system's fonts
    // are loaded anew each time; callers should keep the result.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return false;
    }
    bool found = false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects a pattern that has been through both substitutions, the configuration's
    // rules first and then the defaults for what is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        // fontconfig always answers with some face; only the family asked for counts.
        FcChar8* matchedFamily = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
            strcasecmp(reinterpret_cast<const char*>(matchedFamily), family.c_str()) == 0 &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            // The string belongs to match, so it must be copied before match is destroyed.
            out.path = reinterpret_cast<const char*>(file);
            out.faceIndex = index;
            found = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return found;
}

} // namespace cindermill::raster
