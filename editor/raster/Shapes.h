#pragma once
// Filled shapes the editor draws itself (meters, the transfer curve): rectangles, vertical spans with
// partly covered ends, and discs, blended over an opaque bitmap and clipped to a rectangle of it.

#include "editor/raster/Bitmap.h"

#include <cstdint>

namespace cindermill::raster {

// A rectangle of the bitmap that drawing stays inside: left and top inclusive, right and bottom exclusive.
struct ClipRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// colour (0xAARRGGBB, not premultiplied) over the pixel, at its alpha times coverage (0..1).
void BlendPixel(Bitmap& target, int x, int y, uint32_t colour, float coverage, const ClipRect& clip);
// The pixels from (left, top) to (right, bottom) exclusive, colour at its alpha.
void BlendRect(Bitmap& target, int left, int top, int right, int bottom, uint32_t colour,
               const ClipRect& clip);
// Column x from y = top to y = bottom (pixel edges, top < bottom), the end pixels covered by the part of
// them that lies inside the span: a line one column wide, smooth at any height.
void BlendSpan(Bitmap& target, int x, float top, float bottom, uint32_t colour, const ClipRect& clip);
// A disc of the radius centred on (cx, cy) (pixel edges), its rim smoothed over a pixel.
void BlendDisc(Bitmap& target, float cx, float cy, float radius, uint32_t colour, const ClipRect& clip);

} // namespace cindermill::raster
