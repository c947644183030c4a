/*
 * Draws a clipped rectangle of one bitmap onto another in integer arithmetic, with weights from 0
 * to 255. Blit turns the opacity into such a weight, fits the rectangle first to the source and
 * then to the destination, and hands each pixel pair to BlendPixel unless a full-strength copy can
 * skip it. BlendPixel splits both pixels into channels, mixes them by mode and joins the result.
 */
#include "editor/raster/Blit.h"

#include <algorithm>
#include <cmath>

namespace cindermill::raster {
namespace {

struct Channels {
    int a, r, g, b;
};

Channels Split(uint32_t p) {
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

uint32_t Join(int a, int r, int g, int b) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// d + (s - d) * w / 255, rounded; w in 0..255.
int Mix(int d, int s, int w) {
    // Integer division drops the fraction towards zero, so the rounding term takes the sign of s -
    // d. Mix(100, 200, 128) and Mix(200, 100, 128) both give 150, and w = 255 gives exactly s.
    return d + ((s - d) * w + (s >= d ? 127 : -127)) / 255;
}

// Black stays black even under a full source, so d is tested first; the test of s then keeps the
// divisor above 0. Dodge(64, 128) is 16320 / 127 = 128.
int Dodge(int d, int s) {
    if (d == 0) {
        return 0;
    }
    if (s >= 255) {
        return 255;
    }
    return std::min(255, (d * 255) / (255 - s));
}

uint32_t BlendPixel(uint32_t dst, uint32_t src, int opacity, BlitMode mode) {
    const Channels d = Split(dst);
    const Channels s = Split(src);
    if (mode == BlitMode::kCopy) {
        // The source colour replaces the destination; opacity still fades it in.
        return Join(Mix(d.a, 255, opacity), Mix(d.r, s.r, opacity), Mix(d.g, s.g, opacity),
                    Mix(d.b, s.b, opacity));
    }
    const int w = (s.a * opacity + 127) / 255;
    if (w == 0) {
        return dst;
    }
    // Coverage adds to what is there: an opaque destination stays at 255, and a clear one takes w
    // as its alpha.
    const int outAlpha = d.a + ((255 - d.a) * w + 127) / 255;
    switch (mode) {
    case BlitMode::kAdd:
        return Join(outAlpha, std::min(255, d.r + (s.r * w + 127) / 255),
                    std::min(255, d.g + (s.g * w + 127) / 255), std::min(255, d.b + (s.b * w + 127) / 255));
    case BlitMode::kColorDodge:
        return Join(outAlpha, Mix(d.r, Dodge(d.r, s.r), w), Mix(d.g, Dodge(d.g, s.g), w),
                    Mix(d.b, Dodge(d.b, s.b), w));
    default:
        return Join(outAlpha, Mix(d.r, s.r, w), Mix(d.g, s.g, w), Mix(d.b, s.b, w));
    }
}

} // namespace

void Blit(Bitmap& dst, int x, int y, const Bitmap& src, SourceRect source, float opacity, BlitMode mode) {
    // Written as a negation so that a NaN opacity also returns here.
    if (!(opacity > 0.0f)) {
        return;
    }
    const int weight = opacity >= 1.0f ? 255 : static_cast<int>(std::lround(opacity * 255.0f));
    // Clip the source rectangle to the source bitmap, moving the destination with it.
    if (source.left < 0) {
        x -= source.left;
        source.left = 0;
    }
    if (source.top < 0) {
        y -= source.top;
        source.top = 0;
    }
    source.right = std::min(source.right, src.Width());
    source.bottom = std::min(source.bottom, src.Height());
    // Then to the destination bitmap.
    if (x < 0) {
        // x is negative, so this moves left rightwards: x = -4 and left = 2 give left = 6.
        source.left -= x;
        x = 0;
    }
    if (y < 0) {
        source.top -= y;
        y = 0;
    }
    // Needs the final left and x: with left = 6, x = 90 and a destination 100 wide, right is at
    // most 16.
    source.right = std::min(source.right, source.left + (dst.Width() - x));
    source.bottom = std::min(source.bottom, source.top + (dst.Height() - y));
    if (source.right <= source.left || source.bottom <= source.top) {
        return;
    }
    for (int row = source.top; row < source.bottom; ++row) {
        const uint32_t* in = src.Row(row) + source.left;
        uint32_t* out = dst.Row(y + row - source.top) + x;
        const int count = source.right - source.left;
        // Gives the same pixels as BlendPixel would at weight 255, without the arithmetic.
        if (mode == BlitMode::kCopy && weight == 255) {
            for (int i = 0; i < count; ++i) {
                out[i] = in[i] | 0xFF000000u;
            }
            continue;
        }
        for (int i = 0; i < count; ++i) {
            out[i] = BlendPixel(out[i], in[i], weight, mode);
        }
    }
}

} // namespace cindermill::raster
