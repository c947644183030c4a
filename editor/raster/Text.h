#pragma once
// Text of the raster kit: fonts made with FreeType and drawn into bitmaps.

#include "editor/raster/Bitmap.h"

#include <memory>
#include <string>
#include <string_view>

namespace cindermill::raster {

enum class TextAlign { kNear, kCenter, kFar };

// How glyphs are rasterised.
enum class TextRendering {
    kMonochrome,    // one bit per pixel, full hinting
    kGrey,          // grey antialiasing, full hinting
    kGreyLightHint, // grey antialiasing, light (vertical only) hinting
};

// What MakeFont is asked for. pixelHeight is the height of the font's cell, ascender to descender.
struct FontRequest {
    std::string face;     // family name looked up on the system; the embedded face when not found
    int pixelHeight = 12; // character height in pixels (ascender to descender)
    bool bold = false;
    bool italic = false;
    TextRendering rendering = TextRendering::kGrey;
};

// A face at one size with its rendered glyphs; safe to use from several threads.
class Font {
public:
    virtual ~Font() = default;
    // The face's family name as opened (the embedded face's name when the system lacked the asked one).
    [[nodiscard]] virtual const std::string& FamilyName() const = 0;
    // Whether the face came from the system rather than from the module.
    [[nodiscard]] virtual bool IsSystemFace() const = 0;
};

// Makes a font for the request: the system's face of that name when the system lookup finds it, else the
// face embedded in the module. Null only when no face can be opened at all.
std::unique_ptr<Font> MakeFont(const FontRequest& request);

// Where a line of text goes: a rectangle and the horizontal alignment within it. The text's cell (ascender
// to descender, the font's pixel height) starts at the rectangle's top. Nothing is clipped to the
// rectangle, only to the bitmap.
struct TextLayout {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    TextAlign align = TextAlign::kCenter;
};

// Draws one line of 8-bit text (each byte a Latin-1 character) in colour (0xAARRGGBB; its alpha scales the
// glyphs' coverage).
void DrawText(Bitmap& target, Font& font, std::string_view text, const TextLayout& layout, uint32_t colour);

// The advance width of text in pixels.
[[nodiscard]] int MeasureTextWidth(Font& font, std::string_view text);

} // namespace cindermill::raster
