#pragma once
// Copying a rectangle of one bitmap onto another with opacity and a blend mode.

#include "editor/raster/Bitmap.h"

namespace cindermill::raster {

enum class BlitMode {
    kAlpha,      // source over destination, honouring the source's alpha
    kCopy,       // the source's colour replaces the destination, its alpha ignored
    kAdd,        // the source, weighted by its alpha, is added to the destination
    kColorDodge, // the destination is brightened by the source (d / (1 - s)), weighted by its alpha
};

// A source rectangle: left, top, right, bottom, right and bottom exclusive.
struct SourceRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Draws the source rectangle of src onto dst with its top-left corner at (x, y). opacity (0..1) scales the
// source's effect. Everything is clipped to both bitmaps, so any rectangle and position is safe; an empty
// or inverted rectangle draws nothing.
void Blit(Bitmap& dst, int x, int y, const Bitmap& src, SourceRect source, float opacity, BlitMode mode);

} // namespace cindermill::raster
