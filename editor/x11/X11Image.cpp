/*
 * Clips a requested area to both picture and window bounds, converts its pixels into a tightly
 * packed buffer and sends that to the server as one image. Rows are copied almost unchanged when
 * the visual's layout matches the picture's; otherwise each channel is scaled into the visual's
 * colour masks. The caller's buffer backs the image, so it must stay untouched until the call
 * returns.
 */
#include "editor/x11/X11Image.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>

namespace cindermill::x11 {

namespace {

// An 8-bit channel value placed into the bits of a visual's colour mask.
unsigned long ToMask(unsigned long value, unsigned long mask) {
    // A zero mask has no set bit, so the search for the lowest one below would never end.
    if (mask == 0) {
        return 0;
    }
    int shift = 0;
    while (((mask >> shift) & 1) == 0) {
        ++shift;
    }
    const unsigned long maximum = mask >> shift;
    // Rounds to the nearest step: value 128 with mask 0xF800 gives shift 11 and maximum 31, so
    // 4095 / 255 = 16, placed as 0x8000.
    return ((value * maximum + 127) / 255) << shift;
}

} // namespace

void PutPixels(Display* display, unsigned long drawable, GC gc, void* visual, int depth,
               const std::uint32_t* pixels, int width, int height, int stride, int left, int top, int right,
               int bottom, std::vector<std::uint32_t>& buffer) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    if (pixels == nullptr || drawable == 0 || right <= left || bottom <= top) {
        return;
    }
    const int areaWidth = right - left;
    const int areaHeight = bottom - top;
    // Sized before the image is created, because resizing may move the storage whose address the
    // image keeps.
    buffer.resize(static_cast<std::size_t>(areaWidth) * static_cast<std::size_t>(areaHeight));
    XImage* image = XCreateImage(display, static_cast<Visual*>(visual), static_cast<unsigned>(depth), ZPixmap,
                                 0, reinterpret_cast<char*>(buffer.data()), static_cast<unsigned>(areaWidth),
                                 static_cast<unsigned>(areaHeight), 32, areaWidth * 4);
    if (image == nullptr) {
        return;
    }
    // The common TrueColor layout takes the rows as they are.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                        image->byte_order == ImageByteOrder(display);
    for (int row = 0; row < areaHeight; ++row) {
        // The source steps by the full picture's stride: with stride 100, top 2 and left 3, row 1
        // starts at pixel 303.
        const std::uint32_t* source = pixels +
                                      static_cast<std::size_t>(top + row) * static_cast<std::size_t>(stride) +
                                      static_cast<std::size_t>(left);
        if (direct) {
            std::uint32_t* target =
                buffer.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(areaWidth);
            for (int column = 0; column < areaWidth; ++column) {
                target[column] = source[column] | 0xFF000000u; // opaque also for parents with alpha
            }
            continue;
        }
        for (int column = 0; column < areaWidth; ++column) {
            const std::uint32_t argb = source[column];
            XPutPixel(image, column, row,
                      ToMask((argb >> 16) & 0xFF, image->red_mask) |
                          ToMask((argb >> 8) & 0xFF, image->green_mask) |
                          ToMask(argb & 0xFF, image->blue_mask));
        }
    }
    // The image holds only the clipped area, so it is read from 0, 0 and placed at left, top.
    XPutImage(display, drawable, gc, image, 0, 0, left, top, static_cast<unsigned>(areaWidth),
              static_cast<unsigned>(areaHeight));
    // XDestroyImage also frees the data pointer, so it must be cleared first.
    image->data = nullptr; // the buffer belongs to the caller
    XDestroyImage(image);
}

} // namespace cindermill::x11
