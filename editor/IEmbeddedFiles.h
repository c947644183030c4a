#pragma once
// Files compiled into the module at build time: the editor's images and the fallback font.

#include <cstddef>
#include <cstdint>

namespace cindermill {

struct IEmbeddedFile {
    int id;
    const uint8_t* data;
    std::size_t size;
};

// The editor's PNG images by resource ID (generated from resources/img).
extern const IEmbeddedFile kEmbeddedImages[];
extern const std::size_t kEmbeddedImagesCount;

// The fallback font faces (id 0 regular, 1 bold), used when the system has no face of the asked name.
extern const IEmbeddedFile kEmbeddedFonts[];
extern const std::size_t kEmbeddedFontsCount;

} // namespace cindermill
