#pragma once
// The editor's images compiled into the module, found by resource ID.

#include "editor/raster/Bitmap.h"

#include <cstdint>
#include <memory>
#include <span>

namespace cindermill {

// The PNG bytes stored under resourceId, or an empty span.
[[nodiscard]] std::span<const uint8_t> FindResourceImage(int resourceId);

// The image of resourceId decoded, or null when name does not end in ".png" (any case), the ID is unknown
// or the image does not decode. Window layers without native resources answer LoadPlatformBitmap with it.
std::unique_ptr<raster::Bitmap> LoadResourceImage(int resourceId, const char* name);

// Whether name ends in ".png", any case (the last '.' not being the first character).
[[nodiscard]] bool HasPngExtension(const char* name);

} // namespace cindermill
