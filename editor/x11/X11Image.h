#pragma once
// Copies an area of a 0xAARRGGBB picture to an X drawable, converting to the drawable's visual.

#include <cstdint>
#include <vector>

struct _XDisplay;
struct _XGC;

namespace cindermill::x11 {

// The area (right and bottom exclusive) is clipped to the picture (width x height pixels, stride in
// pixels per row) and copied to the same place in the drawable. visual is the drawable's Visual; buffer
// is scratch memory kept by the caller between calls. Pixels are drawn opaque.
void PutPixels(_XDisplay* display, unsigned long drawable, _XGC* gc, void* visual, int depth,
               const std::uint32_t* pixels, int width, int height, int stride, int left, int top, int right,
               int bottom, std::vector<std::uint32_t>& buffer);

} // namespace cindermill::x11
