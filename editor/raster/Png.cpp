/*
 * Decodes a PNG from memory with libpng's simplified API. DecodePng checks the signature, reads
 * the header, rejects unsuitable sizes before allocating, and then packs the decoded bytes into
 * the bitmap's 32-bit pixels.
 */
#include "editor/raster/Png.h"

#include <cstring>
#include <png.h>
#include <vector>

namespace cindermill::raster {

std::unique_ptr<Bitmap> DecodePng(std::span<const uint8_t> data) {
    if (data.size() < 8 || png_sig_cmp(data.data(), 0, 8) != 0) {
        return nullptr;
    }
    png_image image;
    // libpng requires the structure to be zeroed and its version set before the read begins.
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data.data(), data.size()) == 0) {
        return nullptr;
    }
    // Bytes blue, green, red, alpha: on a little-endian machine each pixel reads as 0xAARRGGBB.
    image.format = PNG_FORMAT_BGRA;
    // Bounds both sides to 32768, so that a header alone cannot demand an enormous allocation and
    // the sizes fit an int.
    constexpr png_uint_32 kMaxSide = 1u << 15;
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return nullptr;
    }
    auto bitmap = std::make_unique<Bitmap>(static_cast<int>(image.width), static_cast<int>(image.height));
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which matches the walk below. On success libpng
    // has already released its read state, so no free follows.
    if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return nullptr;
    }
    const auto* in = bytes.data();
    for (uint32_t& pixel : bitmap->Pixels()) {
        // Shifts build the value independently of the machine's byte order: bytes 1, 2, 3, 255
        // become 0xFF030201.
        pixel = static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
                (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
        in += 4;
    }
    return bitmap;
}

} // namespace cindermill::raster
