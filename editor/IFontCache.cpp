/*
 * Makes fonts from text styles and keeps one per size, orientation, style and face for the whole
 * process. GetCachedFont searches the entries and calls MakeStyleFont on a miss; MakeStyleFont by
 * itself caches nothing and takes no lock.
 */
#include "editor/IFontCache.h"

#include "editor/raster/Text.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace cindermill {
namespace {

struct FontEntry {
    int32_t size;
    int32_t orientation;
    int32_t style;
    std::string face;
    std::unique_ptr<raster::Font> font;
};

struct FontCache {
    std::mutex mutex;
    std::vector<FontEntry> entries;
};

FontCache& Cache() {
    static FontCache cache;
    return cache;
}

raster::TextRendering RenderingFor(int32_t quality) {
    switch (quality) {
    case kQualityNonAntiAliased:
        return raster::TextRendering::kMonochrome;
    case kQualityClearType:
        return raster::TextRendering::kGreyLightHint;
    default:
        return raster::TextRendering::kGrey;
    }
}

} // namespace

std::unique_ptr<raster::Font> MakeStyleFont(const ITextStyle& style, int32_t pixelHeight) {
    raster::FontRequest request;
    // The length is bounded by the array, so a face that fills it without a terminating zero is
    // still read correctly.
    request.face.assign(style.face, strnlen(style.face, sizeof(style.face)));
    request.pixelHeight = pixelHeight;
    request.bold = style.style == kStyleBold;
    request.italic = style.style == kStyleItalic;
    request.rendering = RenderingFor(style.quality);
    return raster::MakeFont(request);
}

raster::Font* GetCachedFont(ITextStyle& style) {
    const std::string face(style.face, strnlen(style.face, sizeof(style.face)));
    FontCache& cache = Cache();
    // Held while the font is made as well, so two threads asking for the same new style cannot
    // both add an entry.
    std::lock_guard lock(cache.mutex);
    for (const FontEntry& entry : cache.entries) {
        if (entry.size == style.size && entry.orientation == style.orientation &&
            entry.style == style.style && entry.face == face) {
            style.cachedFont = entry.font.get();
            return style.cachedFont;
        }
    }
    std::unique_ptr<raster::Font> font = MakeStyleFont(style, style.size);
    // A failure is not remembered: the next call with this style tries again.
    if (!font) {
        return nullptr;
    }
    cache.entries.push_back({style.size, style.orientation, style.style, face, std::move(font)});
    // Growing the vector moves the owning pointers, not the fonts, so pointers handed out earlier
    // stay valid.
    style.cachedFont = cache.entries.back().font.get();
    return style.cachedFont;
}

} // namespace cindermill
