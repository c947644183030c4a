#pragma once
// PNG decoding of the raster kit.

#include "editor/raster/Bitmap.h"

#include <cstdint>
#include <memory>
#include <span>

namespace cindermill::raster {

// Decodes a PNG image held in memory into a bitmap (any PNG colour type; transparency kept as alpha).
// Null when the data is not a PNG image or is damaged.
std::unique_ptr<Bitmap> DecodePng(std::span<const uint8_t> data);

} // namespace cindermill::raster
