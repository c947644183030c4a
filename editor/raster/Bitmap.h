#pragma once
// The raster kit's memory bitmap.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace cindermill::raster {

// A width x height image of 32-bit pixels, rows from top to bottom, each row `Width()` pixels long with no
// padding. A pixel is alpha << 24 | red << 16 | green << 8 | blue, not premultiplied. Read as bytes on a
// little-endian machine a pixel is blue, green, red, alpha: the layout of a 32-bit X11 TrueColor image and
// of a 32-bit top-down Win32 DIB, so a window layer can copy rows straight to the screen.
//
// The editor's draw bitmap is always opaque (alpha 255 everywhere once the background is drawn).
class Bitmap {
public:
    Bitmap() = default;
    // A bitmap of the given size filled with fill; a negative size counts as 0.
    Bitmap(int width, int height, uint32_t fill = 0);

    [[nodiscard]] int Width() const { return mWidth; }
    [[nodiscard]] int Height() const { return mHeight; }
    [[nodiscard]] bool Empty() const { return mWidth == 0 || mHeight == 0; }
    // The pixels of row y (0 <= y < Height()).
    [[nodiscard]] uint32_t* Row(int y) { return mPixels.data() + static_cast<std::size_t>(y) * Stride(); }
    [[nodiscard]] const uint32_t* Row(int y) const {
        return mPixels.data() + static_cast<std::size_t>(y) * Stride();
    }
    [[nodiscard]] uint32_t Pixel(int x, int y) const { return Row(y)[x]; }
    void SetPixel(int x, int y, uint32_t argb) { Row(y)[x] = argb; }
    [[nodiscard]] std::span<uint32_t> Pixels() { return mPixels; }
    [[nodiscard]] std::span<const uint32_t> Pixels() const { return mPixels; }
    // Pixels per row.
    [[nodiscard]] std::size_t Stride() const { return static_cast<std::size_t>(mWidth); }
    void Fill(uint32_t argb);
    // Fills the pixels from (left, top) to (right, bottom) exclusive, clipped to the bitmap.
    void FillRect(int left, int top, int right, int bottom, uint32_t argb);

private:
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mPixels;
};

} // namespace cindermill::raster
