/*
 * Finds images compiled into the program by number and decodes them as PNG. The name serves only
 * as a check on the file type; the id alone selects the bytes, and each failed check yields null.
 */
#include "editor/IResourceImages.h"

#include "editor/IEmbeddedFiles.h"
#include "editor/raster/Png.h"

#include <cstring>

namespace cindermill {

// The span views the embedded table without copying; the first matching id wins, and an unknown id
// gives an empty span.
std::span<const uint8_t> FindResourceImage(int resourceId) {
    for (std::size_t i = 0; i < kEmbeddedImagesCount; ++i) {
        if (kEmbeddedImages[i].id == resourceId) {
            return {kEmbeddedImages[i].data, kEmbeddedImages[i].size};
        }
    }
    return {};
}

bool HasPngExtension(const char* name) {
    if (name == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    std::size_t dot = length;
    // Searches backwards for the last dot and stops before index 0, so a bare ".png" is rejected,
    // while "knob.png" gives dot 4 and length 8.
    for (std::size_t i = length; i > 1; --i) {
        if (name[i - 1] == '.') {
            dot = i - 1;
            break;
        }
    }
    if (dot == length || length - dot != 4) {
        return false;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(name[dot + 1]) == 'p' && lower(name[dot + 2]) == 'n' && lower(name[dot + 3]) == 'g';
}

std::unique_ptr<raster::Bitmap> LoadResourceImage(int resourceId, const char* name) {
    if (!HasPngExtension(name)) {
        return nullptr;
    }
    const std::span<const uint8_t> bytes = FindResourceImage(resourceId);
    if (bytes.size() < 8) {
        return nullptr;
    }
    return raster::DecodePng(bytes);
}

} // namespace cindermill
