/*
 * Blends solid colours into a bitmap, treating the destination as opaque. Spans and discs work out
 * how much of each pixel they cover and pass that to the single-pixel blend, which tests the clip
 * and bitmap bounds before writing. Rectangles have no partial coverage, so they clip their edges
 * once and write rows directly. Both routes share the same integer mix.
 */
#include "editor/raster/Shapes.h"

#include <algorithm>
#include <cmath>

namespace cindermill::raster {
namespace {

bool Inside(const Bitmap& target, int x, int y, const ClipRect& clip) {
    return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom && x >= 0 && y >= 0 &&
           x < target.Width() && y < target.Height();
}

uint32_t Over(uint32_t dst, uint32_t src, int weight) {
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((dst >> shift) & 0xFFu);
        const int s = static_cast<int>((src >> shift) & 0xFFu);
        // The division truncates toward zero, so half the divisor is added with the sign of the
        // difference to round both ways alike: d = 100, s = 200, weight 128 gives 100 + 12927 /
        // 255 = 150. Weight 255 yields exactly s.
        const int mixed = d + ((s - d) * weight + (s >= d ? 127 : -127)) / 255;
        result |= static_cast<uint32_t>(mixed) << shift;
    }
    return result;
}

} // namespace

void BlendPixel(Bitmap& target, int x, int y, uint32_t colour, float coverage, const ClipRect& clip) {
    // Written as a negated comparison so that a NaN coverage is rejected too.
    if (!Inside(target, x, y, clip) || !(coverage > 0.0f)) {
        return;
    }
    const float alpha = static_cast<float>(colour >> 24) * std::min(coverage, 1.0f);
    const int weight = static_cast<int>(alpha + 0.5f);
    if (weight > 0) {
        target.SetPixel(x, y, Over(target.Pixel(x, y), colour, weight));
    }
}

void BlendRect(Bitmap& target, int left, int top, int right, int bottom, uint32_t colour,
               const ClipRect& clip) {
    left = std::max({left, clip.left, 0});
    top = std::max({top, clip.top, 0});
    right = std::min({right, clip.right, target.Width()});
    bottom = std::min({bottom, clip.bottom, target.Height()});
    const int weight = static_cast<int>(colour >> 24);
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = target.Row(y);
        for (int x = left; x < right; ++x) {
            row[x] = weight == 255 ? (colour | 0xFF000000u) : Over(row[x], colour, weight);
        }
    }
}

void BlendSpan(Bitmap& target, int x, float top, float bottom, uint32_t colour, const ClipRect& clip) {
    if (!(bottom > top) || x < clip.left || x >= clip.right) {
        return;
    }
    const float low = std::max(top, static_cast<float>(clip.top));
    const float high = std::min(bottom, static_cast<float>(clip.bottom));
    if (!(high > low)) {
        return;
    }
    const int first = static_cast<int>(std::floor(low));
    // From 2.25 to 4.5 the rows are 2 to 4, covered 0.75, 1 and 0.5; an end exactly on 4.0 stops
    // at row 3.
    const int last = static_cast<int>(std::ceil(high)) - 1;
    for (int y = first; y <= last; ++y) {
        const float covered =
            std::min(high, static_cast<float>(y + 1)) - std::max(low, static_cast<float>(y));
        BlendPixel(target, x, y, colour, covered, clip);
    }
}

void BlendDisc(Bitmap& target, float cx, float cy, float radius, uint32_t colour, const ClipRect& clip) {
    if (!(radius > 0.0f)) {
        return;
    }
    const int left = static_cast<int>(std::floor(cx - radius - 1.0f));
    const int right = static_cast<int>(std::ceil(cx + radius + 1.0f));
    const int top = static_cast<int>(std::floor(cy - radius - 1.0f));
    const int bottom = static_cast<int>(std::ceil(cy + radius + 1.0f));
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            const float distance = std::sqrt(dx * dx + dy * dy);
            // Distance is measured from the pixel's centre: with radius 3, coverage is 1 up to
            // 2.5, 0.5 at 3 and 0 from 3.5.
            BlendPixel(target, x, y, colour, std::clamp(radius + 0.5f - distance, 0.0f, 1.0f), clip);
        }
    }
}

} // namespace cindermill::raster
