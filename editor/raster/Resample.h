#pragma once
// Resizing a rectangle of a bitmap, for images drawn at a scale other than their own.

#include "editor/raster/Bitmap.h"
#include "editor/raster/Blit.h"

namespace cindermill::raster {

// Draws the source rectangle of src, resized to width x height, into dst with its top-left corner at
// (x, y), replacing what was there. Each destination pixel is the average of the source area it covers
// (with premultiplied alpha, so transparent pixels lend no colour), which keeps a reduced image sharp
// and free of moiré. The source rectangle is clipped to src and the result to dst; nothing outside the
// rectangle is read, so frames of a strip can be resized one by one without bleeding into each other.
void Resample(const Bitmap& src, SourceRect source, Bitmap& dst, int x, int y, int width, int height);

} // namespace cindermill::raster
