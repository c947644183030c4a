/*
 * Converts a bitmap's packed 32-bit pixels to a PNG held in memory, using libpng's simplified
 * write API.
 */
#include "tools/snapshot/PngWriter.h"

#include <cstring>
#include <png.h>

namespace cindermill::snapshot {

bool EncodePng(const raster::Bitmap& bitmap, std::vector<unsigned char>& png, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.Width());
    image.height = static_cast<png_uint_32>(bitmap.Height());
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rgba;
    rgba.reserve(bitmap.Pixels().size() * 4);
    // PNG_FORMAT_RGBA wants the bytes in the order red, green, blue, alpha, while the pixel keeps
    // alpha in its top byte: 0x80FF4020 becomes FF 40 20 80.
    for (const uint32_t pixel : bitmap.Pixels()) {
        rgba.push_back(static_cast<unsigned char>(pixel >> 16));
        rgba.push_back(static_cast<unsigned char>(pixel >> 8));
        rgba.push_back(static_cast<unsigned char>(pixel));
        rgba.push_back(static_cast<unsigned char>(pixel >> 24));
    }
    // Without a buffer the first call only works out the size; the second call encodes into the
    // space made from it.
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) == 0) {
        error = std::string("cannot encode the image: ") + image.message;
        return false;
    }
    png.resize(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr) == 0) {
        error = std::string("cannot encode the image: ") + image.message;
        return false;
    }
    // The second call sets size to the bytes it wrote, so the vector ends with the image.
    png.resize(size);
    return true;
}

} // namespace cindermill::snapshot
