/*
 * Makes fonts with FreeType and draws lines of Latin-1 text into bitmaps. MakeFont opens a system
 * face or an embedded one, sizes it and renders the printable ASCII characters into a cache
 * indexed by byte. Measuring and drawing take the font's mutex and fetch glyphs through GetGlyph,
 * which renders other characters on first use. Positions run in 26.6 fixed point, 64 units to a
 * pixel, and are rounded only when a pixel position or width is needed. DrawText measures first,
 * because alignment depends on the full width.
 */
#include "editor/raster/Text.h"

#include "editor/IEmbeddedFiles.h"
#include "editor/raster/FontLookup.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <vector>

namespace cindermill::raster {
namespace {

// One rendered character: its coverage (0..255 per pixel), where it sits relative to the pen on the
// baseline, and how far it moves the pen (26.6 fixed point).
struct Glyph {
    bool rendered = false;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    long advance = 0;
    std::vector<uint8_t> coverage;
};

class FreeTypeFont final : public Font {
public:
    // The face goes before the library that owns it. Either may be null after an Open that stopped
    // early.
    ~FreeTypeFont() override {
        if (mFace != nullptr) {
            FT_Done_Face(mFace);
        }
        if (mLibrary != nullptr) {
            FT_Done_FreeType(mLibrary);
        }
    }

    bool Open(const FontRequest& request) {
        if (FT_Init_FreeType(&mLibrary) != 0) {
            mLibrary = nullptr;
            return false;
        }
        mRendering = request.rendering;
        FontFile file;
        bool opened = false;
        if (FindSystemFont(request.face, request.bold, request.italic, file)) {
            opened = FT_New_Face(mLibrary, file.path.c_str(), file.faceIndex, &mFace) == 0;
            mSystemFace = opened;
        }
        if (!opened) {
            mFace = nullptr;
            // Bold tries the embedded face with id 1 and falls back to id 0, which may then appear
            // in regular weight.
            opened = OpenEmbedded(request.bold ? 1 : 0) || OpenEmbedded(0);
        }
        if (!opened) {
            return false;
        }
        mFamily = mFace->family_name != nullptr ? mFace->family_name : "";
        // Latin-1 codes equal the first 256 Unicode code points, so with this map a byte can be
        // passed to FT_Load_Char as it is.
        FT_Select_Charmap(mFace, FT_ENCODING_UNICODE);
        FT_Size_RequestRec size{};
        size.type = FT_SIZE_REQUEST_TYPE_CELL;
        // The cell request makes ascender plus descender fill pixelHeight; the factor 64 converts
        // to 26.6 units, and a height below 1 counts as 1.
        size.height = static_cast<FT_Long>(std::max(request.pixelHeight, 1)) * 64;
        if (FT_Request_Size(mFace, &size) != 0) {
            return false;
        }
        // Adding 32, half a pixel, before the shift rounds to the nearest whole pixel.
        mAscender = static_cast<int>((mFace->size->metrics.ascender + 32) >> 6);
        const bool needsSlant = request.italic && (mFace->style_flags & FT_STYLE_FLAG_ITALIC) == 0;
        if (needsSlant) {
            // A face without an italic style is slanted instead: 0x3800 / 0x10000 is 0.21875, so a
            // point 16 pixels above the baseline moves 3.5 pixels right. The transform affects
            // only glyphs loaded afterwards, so it must be set before the loop below fills the
            // cache.
            FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};
            FT_Set_Transform(mFace, &shear, nullptr);
        }
        // The printable ASCII characters are rendered at once, so that drawing texts that change (values)
        // allocates nothing later.
        for (int c = 0x20; c < 0x7F; ++c) {
            GetGlyph(static_cast<unsigned char>(c));
        }
        return true;
    }

    [[nodiscard]] const std::string& FamilyName() const override { return mFamily; }
    [[nodiscard]] bool IsSystemFace() const override { return mSystemFace; }

    [[nodiscard]] int Ascender() const { return mAscender; }
    // Guards both the cache and mFace, whose single glyph slot is overwritten by each load.
    [[nodiscard]] std::mutex& Mutex() { return mMutex; }

    // The rendered glyph of a Latin-1 character; call with Mutex() held.
    const Glyph& GetGlyph(unsigned char c) {
        Glyph& glyph = mGlyphs[c];
        if (glyph.rendered) {
            return glyph;
        }
        // Set before loading, so a character that fails is not tried again; it stays an empty
        // glyph with no advance.
        glyph.rendered = true;
        FT_Int32 flags = FT_LOAD_RENDER;
        switch (mRendering) {
        case TextRendering::kMonochrome:
            flags |= FT_LOAD_TARGET_MONO;
            break;
        case TextRendering::kGreyLightHint:
            flags |= FT_LOAD_TARGET_LIGHT;
            break;
        default:
            flags |= FT_LOAD_TARGET_NORMAL;
            break;
        }
        if (FT_Load_Char(mFace, c, flags) != 0) {
            return glyph;
        }
        const FT_GlyphSlot slot = mFace->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.advance = slot->advance.x;
        glyph.left = slot->bitmap_left;
        glyph.top = slot->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        // The slot's bitmap lasts only until the next load, so the coverage is copied into the
        // cache, tightly packed whatever the source's pitch.
        glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height),
                              0);
        for (int y = 0; y < glyph.height; ++y) {
            const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            uint8_t* out =
                glyph.coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(glyph.width);
            for (int x = 0; x < glyph.width; ++x) {
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                    // Monochrome rows hold eight pixels a byte, leftmost in the highest bit: x =
                    // 10 reads byte 1 with mask 0x20. Expanding to 0 or 255 lets drawing treat
                    // both kinds alike.
                    out[x] = (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
                } else {
                    out[x] = row[x];
                }
            }
        }
        return glyph;
    }

private:
    bool OpenEmbedded(int id) {
        for (std::size_t i = 0; i < kEmbeddedFontsCount; ++i) {
            if (kEmbeddedFonts[i].id == id &&
                FT_New_Memory_Face(mLibrary, kEmbeddedFonts[i].data,
                                   static_cast<FT_Long>(kEmbeddedFonts[i].size), 0, &mFace) == 0) {
                return true;
            }
        }
        // A failed attempt must not leave a face for the destructor to release.
        mFace = nullptr;
        return false;
    }

    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
    TextRendering mRendering = TextRendering::kGrey;
    bool mSystemFace = false;
    int mAscender = 0;
    std::string mFamily;
    std::mutex mMutex;
    // Indexed by the character's byte. The array does not move its elements, so references from
    // GetGlyph stay valid for the font's life.
    std::array<Glyph, 256> mGlyphs;
};

long MeasureLocked(FreeTypeFont& font, std::string_view text) {
    long width = 0;
    for (const char c : text) {
        width += font.GetGlyph(static_cast<unsigned char>(c)).advance;
    }
    return width;
}

void BlendCoverage(uint32_t& pixel, uint32_t colour, int coverage) {
    // Coverage and the colour's alpha multiply: 128 of each gives a weight of 64.
    const int weight = (coverage * static_cast<int>(colour >> 24) + 127) / 255;
    if (weight == 0) {
        return;
    }
    // The rounding term follows the sign of the difference, so lightening and darkening round
    // alike.
    const auto mix = [weight](int d, int s) { return d + ((s - d) * weight + (s >= d ? 127 : -127)) / 255; };
    const int da = static_cast<int>(pixel >> 24);
    const int outAlpha = da + ((255 - da) * weight + 127) / 255;
    const int r = mix(static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((colour >> 16) & 0xFF));
    const int g = mix(static_cast<int>((pixel >> 8) & 0xFF), static_cast<int>((colour >> 8) & 0xFF));
    const int b = mix(static_cast<int>(pixel & 0xFF), static_cast<int>(colour & 0xFF));
    pixel = (static_cast<uint32_t>(outAlpha) << 24) | (static_cast<uint32_t>(r) << 16) |
            (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

} // namespace

// If Open fails, the font's destructor releases whatever had been opened.
std::unique_ptr<Font> MakeFont(const FontRequest& request) {
    auto font = std::make_unique<FreeTypeFont>();
    if (!font->Open(request)) {
        return nullptr;
    }
    return font;
}

int MeasureTextWidth(Font& font, std::string_view text) {
    // The cast is unchecked, so the font must be one that MakeFont returned.
    auto& face = static_cast<FreeTypeFont&>(font);
    std::lock_guard lock(face.Mutex());
    return static_cast<int>((MeasureLocked(face, text) + 32) >> 6);
}

void DrawText(Bitmap& target, Font& font, std::string_view text, const TextLayout& layout, uint32_t colour) {
    auto& face = static_cast<FreeTypeFont&>(font);
    std::lock_guard lock(face.Mutex());
    // MeasureTextWidth would lock the mutex a second time, which std::mutex does not allow, so the
    // helper is called with the lock already held.
    const long width = MeasureLocked(face, text);
    long pen = static_cast<long>(layout.left) * 64;
    if (layout.align == TextAlign::kCenter) {
        // Half of left plus right minus width, in 26.6 units: left 10, right 110 and a text 40
        // pixels wide start the pen at 2560, or pixel 40. Text wider than the rectangle sticks out
        // equally on both sides.
        pen = (static_cast<long>(layout.left + layout.right) * 64 - width) / 2;
    } else if (layout.align == TextAlign::kFar) {
        pen = static_cast<long>(layout.right) * 64 - width;
    }
    const int baseline = layout.top + face.Ascender();
    for (const char c : text) {
        const Glyph& glyph = face.GetGlyph(static_cast<unsigned char>(c));
        // Only the position is rounded, not pen itself, so fractions of a pixel do not add up to
        // an error along the line.
        const int originX = static_cast<int>((pen + 32) >> 6) + glyph.left;
        // glyph.top counts upwards from the baseline while rows count downwards, hence the
        // subtraction.
        const int originY = baseline - glyph.top;
        for (int y = 0; y < glyph.height; ++y) {
            const int ty = originY + y;
            if (ty < 0 || ty >= target.Height()) {
                continue;
            }
            uint32_t* row = target.Row(ty);
            const uint8_t* coverage =
                glyph.coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(glyph.width);
            for (int x = 0; x < glyph.width; ++x) {
                const int tx = originX + x;
                if (tx >= 0 && tx < target.Width() && coverage[x] != 0) {
                    BlendCoverage(row[tx], colour, coverage[x]);
                }
            }
        }
        pen += glyph.advance;
    }
}

} // namespace cindermill::raster
