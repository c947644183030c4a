#pragma once
// Plain value types shared by the graphics context, the controls and the window layers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cindermill {

namespace raster {
class Bitmap;
class Font;
} // namespace raster

// A rectangle in editor pixels, origin at the editor's top-left corner; right and bottom are exclusive.
// Only the all-zero rectangle counts as empty.
struct IRectangle {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    [[nodiscard]] constexpr bool Empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    [[nodiscard]] constexpr int32_t Width() const { return right - left; }
    [[nodiscard]] constexpr int32_t Height() const { return bottom - top; }

    [[nodiscard]] constexpr bool Contains(int x, int y) const {
        return !Empty() && x >= left && x < right && y >= top && y < bottom;
    }
    // Touching this rectangle's right or bottom edge counts as intersecting; touching its left or top
    // edge from outside does not.
    [[nodiscard]] constexpr bool Intersects(const IRectangle& other) const {
        return !Empty() && !other.Empty() && right >= other.left && left < other.right &&
               bottom >= other.top && top < other.bottom;
    }
    [[nodiscard]] constexpr IRectangle Intersection(const IRectangle& other) const {
        if (!Intersects(other)) {
            return {};
        }
        return {left > other.left ? left : other.left, top > other.top ? top : other.top,
                right < other.right ? right : other.right, bottom < other.bottom ? bottom : other.bottom};
    }
    [[nodiscard]] constexpr IRectangle Union(const IRectangle& other) const {
        if (Empty()) {
            return other;
        }
        if (other.Empty()) {
            return *this;
        }
        return {left < other.left ? left : other.left, top < other.top ? top : other.top,
                right > other.right ? right : other.right, bottom > other.bottom ? bottom : other.bottom};
    }
    constexpr bool operator==(const IRectangle&) const = default;
};

// A colour with alpha, each channel 0..255.
struct IArgb {
    int32_t alpha = 255;
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;

    // The raster kit's pixel format: alpha << 24 | red << 16 | green << 8 | blue.
    [[nodiscard]] constexpr uint32_t Packed() const {
        return (static_cast<uint32_t>(alpha & 0xFF) << 24) | (static_cast<uint32_t>(red & 0xFF) << 16) |
               (static_cast<uint32_t>(green & 0xFF) << 8) | static_cast<uint32_t>(blue & 0xFF);
    }
    // The Win32 COLORREF layout: red | green << 8 | blue << 16; alpha is dropped.
    [[nodiscard]] constexpr uint32_t PackedColorRef() const {
        return static_cast<uint32_t>(red & 0xFF) | (static_cast<uint32_t>(green & 0xFF) << 8) |
               (static_cast<uint32_t>(blue & 0xFF) << 16);
    }
    constexpr bool operator==(const IArgb&) const = default;
};

inline constexpr std::size_t kFontFaceSize = 32;

enum ITextStyleFlags : int32_t { kStyleNormal = 0, kStyleBold = 1, kStyleItalic = 2 };
enum ITextAlign : int32_t { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };
enum ITextQuality : int32_t {
    kQualityDefault = 0,
    kQualityNonAntiAliased = 1,
    kQualityAntiAliased = 2,
    kQualityClearType = 3,
};

// How a control draws text; a value copied into each control. The cached font points into the
// process-wide font cache and is filled on first use.
struct ITextStyle {
    char face[kFontFaceSize] = "Verdana";
    int32_t size = 12; // character height in pixels
    IArgb colour{255, 0, 0, 0};
    IArgb entryBackground{255, 255, 255, 255};
    IArgb entryForeground{255, 0, 0, 0};
    int32_t style = kStyleNormal;
    int32_t align = kAlignCenter;
    int32_t orientation = 0; // degrees counter-clockwise
    int32_t quality = kQualityDefault;
    raster::Font* cachedFont = nullptr;

    ITextStyle() = default;
    ITextStyle(const char* faceName, int32_t sizePixels, IArgb textColour);
};

// An image of one or more frames, pointing at a bitmap of the process-wide bitmap cache (never owned).
struct IBitmapStrip {
    raster::Bitmap* bitmap = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameCount = 1;
    bool framesHorizontal = false;

    // The rectangle one frame covers when the strip is placed at (x, y).
    [[nodiscard]] IRectangle FrameRectangleAt(int x, int y) const {
        const int32_t frames = frameCount > 0 ? frameCount : 1;
        if (framesHorizontal) {
            return {x, y, x + width / frames, y + height};
        }
        return {x, y, x + width, y + height / frames};
    }
};

enum IBlendMethod : int32_t { kBlendNone = 0, kBlendCopy = 1, kBlendAdd = 2, kBlendColorDodge = 3 };

// How a bitmap is drawn: method and opacity (0..1).
struct IBlendMode {
    IBlendMethod method = kBlendNone;
    float weight = 1.0f;
};

// The buttons and modifier keys held during a pointer event.
struct IMouseKeys {
    bool left = false;
    bool right = false;
    bool shift = false;
    bool control = false;
    bool alt = false;
};

// Key codes handed to the key handlers: space, the arrows, the digits and the letters.
enum IKeyCode : int {
    kKeySpace = 0,
    kKeyUp = 1,
    kKeyDown = 2,
    kKeyLeft = 3,
    kKeyRight = 4,
    kKeyDigit0 = 5,   // 5..14: '0'..'9'
    kKeyLetterA = 15, // 15..40: 'A'..'Z'
    kKeyLetterZ = 40,
};

// Numbering in front of the items of a choice menu.
enum IChoiceMenuPrefix : int32_t {
    kPrefixNone = 0,
    kPrefixOneDigit = 1,
    kPrefixTwoDigits = 2,
    kPrefixThreeDigits = 3
};

struct IChoiceMenu;

enum IChoiceMenuItemFlags : int32_t {
    kItemDisabled = 1 << 0,  // shown greyed
    kItemTitle = 1 << 1,     // shown disabled
    kItemChecked = 1 << 2,   // shown with a check mark
    kItemSeparator = 1 << 3, // a separator line, not an entry
};

struct IChoiceMenuItem {
    std::string text;
    std::unique_ptr<IChoiceMenu> subMenu;
    int32_t flags = 0;
};

// A popup menu of choices. ShowChoiceMenu sets chosenIndex of the menu that owns the chosen item and
// returns that menu.
struct IChoiceMenu {
    int32_t prefix = kPrefixNone;
    int32_t chosenIndex = -1;
    std::vector<IChoiceMenuItem> items;

    IChoiceMenuItem& AddItem(std::string text, int32_t flags = 0);
    // The text an entry shows: the item's text, with its 1-based position in front when the prefix style
    // asks for one ("%1d: %s", "%02d: %s", "%03d: %s"; separators count as positions).
    [[nodiscard]] std::string ItemLabel(std::size_t index) const;
};

} // namespace cindermill
