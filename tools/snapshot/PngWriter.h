#pragma once
// Writing a bitmap as a PNG file.

#include "editor/raster/Bitmap.h"

#include <string>
#include <vector>

namespace cindermill::snapshot {

// Encodes the bitmap as an 8-bit RGBA PNG image; false with a reason when libpng fails.
bool EncodePng(const raster::Bitmap& bitmap, std::vector<unsigned char>& png, std::string& error);

} // namespace cindermill::snapshot
