/*
 * Fills the bitmap's single pixel vector, whole or row by row, and keeps its length equal to width
 * times height.
 */
#include "editor/raster/Bitmap.h"

#include <algorithm>

namespace cindermill::raster {

Bitmap::Bitmap(int width, int height, uint32_t fill)
    : mWidth(std::max(width, 0)), mHeight(std::max(height, 0)),
      mPixels(static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight), fill) {
    // If either side is 0 both become 0, so a 0 x 5 request ends as 0 x 0.
    if (mWidth == 0 || mHeight == 0) {
        mWidth = mHeight = 0;
        mPixels.clear();
    }
}

void Bitmap::Fill(uint32_t argb) {
    std::fill(mPixels.begin(), mPixels.end(), argb);
}

void Bitmap::FillRect(int left, int top, int right, int bottom, uint32_t argb) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, mWidth);
    bottom = std::min(bottom, mHeight);
    for (int y = top; y < bottom; ++y) {
        // std::max makes the range empty when right is not beyond left.
        std::fill(Row(y) + left, Row(y) + std::max(left, right), argb);
    }
}

} // namespace cindermill::raster
