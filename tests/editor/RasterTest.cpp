// The raster kit: blits with their modes and clipping, PNG decoding, the embedded images and text.
#include "editor/IEmbeddedFiles.h"
#include "editor/IResourceImages.h"
#include "editor/raster/Blit.h"
#include "editor/raster/Png.h"
#include "editor/raster/Resample.h"
#include "editor/raster/Text.h"

#include <gtest/gtest.h>
#include <vector>

namespace cindermill::raster {
namespace {

// Each component has to lie in 0 to 255, as nothing is masked or clamped: a larger value would
// spill into the byte above it. Argb(128, 255, 255, 255) gives 0x80FFFFFF.
constexpr uint32_t Argb(int a, int r, int g, int b) {
    // The casts come before the shifts because an alpha of 128 or more shifted left by 24 does not
    // fit a signed int.
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// Bitmaps of one pixel leave position and clipping out of it, so a failing row points at the
// mode's arithmetic alone.
TEST(BlitTest, EachModeCombinesSourceAndDestinationAsDocumented) {
    struct Case {
        const char* what;
        BlitMode mode;
        float opacity;
        uint32_t dst;
        uint32_t src;
        uint32_t expected;
    };
    // Half-transparent white over black gives 255 * 128 / 255 = 128, and a quarter opacity 200 *
    // 0.25 = 50. The weighted add is 10 + 100 * 128 / 255 = 60.2, expected as 60. Dodge divides
    // the destination by what the source leaves of 255: 100 * 255 / 127 = 200.8, expected as 200,
    // while black stays 0 and a full source of 255, where the divisor would be zero, gives 255.
    // The destination's alpha is 255 before and after in every row.
    const Case cases[] = {
        {"alpha, opaque source", BlitMode::kAlpha, 1.0f, Argb(255, 10, 20, 30), Argb(255, 200, 100, 0),
         Argb(255, 200, 100, 0)},
        {"alpha, half-transparent source", BlitMode::kAlpha, 1.0f, Argb(255, 0, 0, 0),
         Argb(128, 255, 255, 255), Argb(255, 128, 128, 128)},
        {"alpha, transparent source", BlitMode::kAlpha, 1.0f, Argb(255, 1, 2, 3), Argb(0, 255, 255, 255),
         Argb(255, 1, 2, 3)},
        {"alpha at a quarter opacity", BlitMode::kAlpha, 0.25f, Argb(255, 0, 0, 0), Argb(255, 200, 200, 200),
         Argb(255, 50, 50, 50)},
        {"copy ignores the source alpha", BlitMode::kCopy, 1.0f, Argb(255, 9, 9, 9), Argb(0, 40, 50, 60),
         Argb(255, 40, 50, 60)},
        {"add clamps at white", BlitMode::kAdd, 1.0f, Argb(255, 200, 10, 0), Argb(255, 100, 20, 0),
         Argb(255, 255, 30, 0)},
        {"add weighted by alpha", BlitMode::kAdd, 1.0f, Argb(255, 10, 10, 10), Argb(128, 100, 100, 100),
         Argb(255, 60, 60, 60)},
        {"colour dodge", BlitMode::kColorDodge, 1.0f, Argb(255, 100, 0, 200), Argb(255, 128, 128, 255),
         Argb(255, 200, 0, 255)},
    };
    for (const Case& c : cases) {
        // The blit changes its target in place, so each case gets a fresh destination.
        Bitmap dst(1, 1, c.dst);
        const Bitmap src(1, 1, c.src);
        Blit(dst, 0, 0, src, {0, 0, 1, 1}, c.opacity, c.mode);
        EXPECT_EQ(dst.Pixel(0, 0), c.expected) << c.what << std::hex << ": got " << dst.Pixel(0, 0);
    }
}

// White is drawn on black and the result compared as a picture. The blits share one target, so a
// pixel written by any of them in the wrong place shows in the final map.
TEST(BlitTest, RectanglesAndPositionsOutsideEitherBitmapAreClipped) {
    const Bitmap src(4, 4, Argb(255, 255, 255, 255));
    Bitmap dst(6, 6, Argb(255, 0, 0, 0));
    // Source columns and rows 2 and 3 are what remains, landing on (0, 0) to (1, 1).
    Blit(dst, -2, -2, src, {0, 0, 4, 4}, 1.0f, BlitMode::kAlpha);    // top-left corner off the target
    // Only the source's first pixel fits, at (5, 5).
    Blit(dst, 5, 5, src, {0, 0, 4, 4}, 1.0f, BlitMode::kCopy);       // bottom-right corner
    Blit(dst, 2, 0, src, {-3, 3, 100, 100}, 1.0f, BlitMode::kAlpha); // source rectangle beyond the source
    Blit(dst, 0, 0, src, {3, 3, 1, 1}, 1.0f, BlitMode::kAlpha);      // inverted: nothing
    std::vector<std::string> rows;
    for (int y = 0; y < 6; ++y) {
        std::string row;
        for (int x = 0; x < 6; ++x) {
            // The comparison is with exact opaque white, so a pixel that was only partly blended
            // or lost its alpha counts as not drawn.
            row += dst.Pixel(x, y) == Argb(255, 255, 255, 255) ? '#' : '.';
        }
        rows.push_back(row);
    }
    // The third blit draws source row 3 from column 0 on; its left edge moved right by three, to (5, 0).
    EXPECT_EQ(rows, (std::vector<std::string>{"##...#", "##....", "......", "......", "......", ".....#"}));
}

TEST(ResampleTest, EachPixelAveragesTheAreaItCoversAndTransparencyLendsNoColour) {
    const uint32_t red = Argb(255, 255, 0, 0);
    const uint32_t blue = Argb(255, 0, 0, 255);
    const uint32_t white = Argb(255, 255, 255, 255);
    const uint32_t black = Argb(255, 0, 0, 0);
    // Builds a bitmap one pixel high, which makes the expected averages a matter of columns only.
    const auto row = [](std::vector<uint32_t> pixels) {
        Bitmap bitmap(static_cast<int>(pixels.size()), 1);
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            bitmap.SetPixel(static_cast<int>(i), 0, pixels[i]);
        }
        return bitmap;
    };
    struct Case {
        const char* what;
        Bitmap source;
        SourceRect rect;
        std::vector<uint32_t> expected;
    };
    // Shrinking three pixels to two lets each cover one and a half: a whole white and half a
    // black, 255 / 1.5 = 170. With a transparent neighbour the alpha is 255 / 2, rounded to 128,
    // but the colour stays pure red because it is weighted by alpha; a plain average would mix in
    // green. Enlarging two pixels to three puts the middle one half on red and half on blue, hence
    // 128 of each.
    const Case cases[] = {
        {"halved", row({red, red, blue, blue}), {0, 0, 4, 1}, {red, blue}},
        {"two thirds",
         row({white, black, white}),
         {0, 0, 3, 1},
         {Argb(255, 170, 170, 170), Argb(255, 170, 170, 170)}},
        {"transparent neighbour", row({red, Argb(0, 0, 255, 0)}), {0, 0, 2, 1}, {Argb(128, 255, 0, 0)}},
        {"only the rectangle is read", row({blue, red, red, blue}), {1, 0, 3, 1}, {red}},
        {"enlarged", row({red, blue}), {0, 0, 2, 1}, {red, Argb(255, 128, 0, 128), blue}},
    };
    for (const Case& c : cases) {
        const int width = static_cast<int>(c.expected.size());
        // One spare white pixel on either side of the drawn span shows any write beyond it.
        Bitmap out(width + 2, 1, white);
        Resample(c.source, c.rect, out, 1, 0, width, 1);
        EXPECT_EQ(out.Pixel(0, 0), white) << c.what;
        EXPECT_EQ(out.Pixel(width + 1, 0), white) << c.what;
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(out.Pixel(x + 1, 0), c.expected[static_cast<std::size_t>(x)]) << c.what << " at " << x;
        }
    }
    // Drawn partly off the target: clipped, nothing written outside.
    Bitmap small(2, 2, black);
    // The 2 x 2 result covers columns -1 and 0 and rows 1 and 2, so (0, 1) is the one pixel of it
    // inside the target.
    Resample(Bitmap(4, 4, white), {0, 0, 4, 4}, small, -1, 1, 2, 2);
    EXPECT_EQ(small.Pixel(0, 0), black);
    EXPECT_EQ(small.Pixel(0, 1), white);
    EXPECT_EQ(small.Pixel(1, 1), black);
}

TEST(PngTest, TheEmbeddedImagesDecodeAndDamagedDataGivesNone) {
    struct Image {
        int id;
        int width;
        int height;
    };
    // Image 101 is a strip of frames one above the other: 101 frames of 64 pixels make its height
    // of 6464.
    for (const Image& image : {Image{102, 600, 236}, Image{103, 18, 36}, Image{118, 18, 72},
                               Image{101, 64, 6464}, Image{104, 32, 2400}}) {
        // The same made-up name serves every id: the id picks the image, and the name matters for
        // its extension, here in capitals.
        const auto bitmap = LoadResourceImage(image.id, "resources/img/some.PNG");
        ASSERT_NE(bitmap, nullptr) << image.id;
        EXPECT_EQ(bitmap->Width(), image.width);
        EXPECT_EQ(bitmap->Height(), image.height);
    }
    // Id 102 was loaded above, so it is the extension that refuses it; the next line has a good
    // extension and an unknown id.
    EXPECT_EQ(LoadResourceImage(102, "background.bmp"), nullptr);
    EXPECT_EQ(LoadResourceImage(999, "x.png"), nullptr);

    const auto bytes = FindResourceImage(103);
    // Keeps the index 60 used below within the data, and makes half of it a real truncation rather
    // than an empty span.
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(DecodePng(bytes.first(bytes.size() / 2)), nullptr) << "truncated";
    std::vector<uint8_t> damaged(bytes.begin(), bytes.end());
    // Flipping all eight bits changes the byte whatever it held.
    damaged[60] ^= 0xFF;
    EXPECT_EQ(DecodePng(damaged), nullptr) << "checksum mismatch";
    EXPECT_EQ(DecodePng(std::span<const uint8_t>()), nullptr);
}

TEST(PngTest, OnlyAPngExtensionSelectsTheLoader) {
    struct Case {
        const char* name;
        bool png;
    };
    // Case is ignored and only the last extension counts, so a dot in a folder's name does no
    // harm. A bare ".png" has no name before the dot and is refused, and a null name is a valid
    // question answered with false.
    const Case cases[] = {{"a.png", true}, {"dir.x/a.PnG", true}, {".png", false}, {"a.png.bak", false},
                          {"apng", false}, {"", false},           {nullptr, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(HasPngExtension(c.name), c.png) << (c.name != nullptr ? c.name : "null");
    }
}

// Inked columns and rows of a bitmap drawn on black.
struct InkBounds {
    // Left and top start beyond any bitmap used here and right and bottom below zero, so the first
    // inked pixel sets all four. A right of -1 afterwards means that nothing was drawn.
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

InkBounds FindInk(const Bitmap& bitmap) {
    InkBounds ink;
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            // The alpha is masked off because the black background is opaque and would otherwise
            // count as ink. Even a faint edge pixel counts.
            if ((bitmap.Pixel(x, y) & 0x00FFFFFFu) != 0) {
                ink.left = std::min(ink.left, x);
                // Right and bottom are exclusive: ink in column 59 gives a right of 60.
                ink.right = std::max(ink.right, x + 1);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y + 1);
            }
        }
    }
    return ink;
}

TEST(RasterTextTest, AFaceTheSystemLacksFallsBackToTheEmbeddedOne) {
    FontRequest request;
    request.face = "No Such Family Anywhere";
    request.pixelHeight = 16;
    const auto font = MakeFont(request);
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(font->IsSystemFace());
    EXPECT_EQ(font->FamilyName(), "Open Sans");
}

TEST(RasterTextTest, TextIsPlacedByAlignmentWithinItsCellAndNotClipped) {
    FontRequest request;
    request.face = "No Such Family Anywhere";
    request.pixelHeight = 16;
    const auto font = MakeFont(request);
    ASSERT_NE(font, nullptr);
    // The expected positions for centre and far alignment depend on the font's own width. If it
    // measured 50, the text would start at 45 and at 70.
    const int width = MeasureTextWidth(*font, "0.00 dB");
    EXPECT_GT(width, 30);
    EXPECT_LT(width, 64) << "a knob's value text fits its 64-pixel strip";

    struct Case {
        TextAlign align;
        int expectedLeft;
    };
    const int boxLeft = 20;
    const int boxRight = 120;
    for (const Case& c :
         {Case{TextAlign::kNear, boxLeft}, Case{TextAlign::kCenter, (boxLeft + boxRight - width) / 2},
          Case{TextAlign::kFar, boxRight - width}}) {
        Bitmap bitmap(140, 40, Argb(255, 0, 0, 0));
        DrawText(bitmap, *font, "0.00 dB", {boxLeft, 10, boxRight, 26, c.align}, Argb(255, 255, 255, 255));
        const InkBounds ink = FindInk(bitmap);
        // Two pixels of tolerance, as a glyph's first inked column need not be exactly where its
        // cell starts.
        EXPECT_NEAR(ink.left, c.expectedLeft, 2) << static_cast<int>(c.align);
        EXPECT_GE(ink.top, 10) << "digits stay below the cell's top";
        EXPECT_LE(ink.bottom, 26) << "and above its bottom";
        EXPECT_GE(ink.bottom - ink.top, 8) << "digits of a 16-pixel font are at least 8 pixels tall";
    }

    // Nothing is clipped to the rectangle, only to the bitmap; a transparent colour draws nothing.
    Bitmap bitmap(60, 20, Argb(255, 0, 0, 0));
    // The box is five pixels wide and the text far wider, so ink in the bitmap's last column shows
    // that it ran on past the box.
    DrawText(bitmap, *font, "Saturation", {50, 2, 55, 18, TextAlign::kNear}, Argb(255, 255, 255, 255));
    EXPECT_EQ(FindInk(bitmap).right, 60);
    Bitmap clear(60, 20, Argb(255, 0, 0, 0));
    DrawText(clear, *font, "Saturation", {0, 2, 60, 18, TextAlign::kNear}, Argb(0, 255, 255, 255));
    EXPECT_EQ(FindInk(clear).right, -1);
}

TEST(RasterTextTest, MonochromeRenderingUsesFullCoverageOnly) {
    FontRequest request;
    request.face = "No Such Family Anywhere";
    request.pixelHeight = 16;
    request.rendering = TextRendering::kMonochrome;
    const auto font = MakeFont(request);
    ASSERT_NE(font, nullptr);
    Bitmap bitmap(80, 20, Argb(255, 0, 0, 0));
    DrawText(bitmap, *font, "Preset Saved", {0, 2, 80, 18, TextAlign::kNear}, Argb(255, 255, 255, 255));
    // With white on black, a partly covered pixel would come out grey.
    for (const uint32_t pixel : bitmap.Pixels()) {
        const uint32_t rgb = pixel & 0x00FFFFFFu;
        ASSERT_TRUE(rgb == 0 || rgb == 0x00FFFFFFu) << std::hex << pixel;
    }
    // A blank bitmap would pass the loop above, so there must be some ink.
    EXPECT_NE(FindInk(bitmap).right, -1);
}

} // namespace
} // namespace cindermill::raster
