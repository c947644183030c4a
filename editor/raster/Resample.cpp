/*
 * Resizes by area averaging in two passes, one along each axis. Spans works out, for each
 * destination column and row, which source pixels it covers and in what shares. Resample uses the
 * column spans to shrink or stretch each source row into a float buffer, then the row spans to
 * combine those rows into destination pixels. Between Load and Store the values stay premultiplied
 * and unrounded, so rounding happens only once.
 */
#include "editor/raster/Resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace cindermill::raster {
namespace {

// The source pixels one destination pixel covers along an axis, with the share of each.
struct Span {
    int first = 0;
    std::vector<float> weights;
};

// Destination pixel i covers [i * ratio, (i + 1) * ratio) of the source's count pixels.
std::vector<Span> Spans(int count, int size) {
    std::vector<Span> spans(static_cast<std::size_t>(size));
    // Reducing 5 pixels to 2 gives a ratio of 2.5: pixel 0 covers [0, 2.5) with weights 0.4, 0.4,
    // 0.2, and pixel 1 starts at source pixel 2 with 0.2, 0.4, 0.4. Enlarging 2 to 4 gives each
    // destination pixel one source pixel at weight 1.
    const double ratio = static_cast<double>(count) / size;
    for (int i = 0; i < size; ++i) {
        const double begin = i * ratio;
        // Keeps floating-point error from pushing the last span past the source.
        const double end = std::min((i + 1) * ratio, static_cast<double>(count));
        Span& span = spans[static_cast<std::size_t>(i)];
        span.first = std::min(static_cast<int>(std::floor(begin)), count - 1);
        // end is exclusive, hence the - 1: an end of 2.5 makes pixel 2 the last, an end of exactly
        // 2 makes it pixel 1. At least one pixel is kept.
        const int last = std::max(span.first, std::min(static_cast<int>(std::ceil(end)) - 1, count - 1));
        double total = 0.0;
        for (int j = span.first; j <= last; ++j) {
            const double share = std::min(end, j + 1.0) - std::max(begin, static_cast<double>(j));
            span.weights.push_back(static_cast<float>(std::max(share, 0.0)));
            total += std::max(share, 0.0);
        }
        for (float& w : span.weights) {
            // Scales the weights to add up to 1, so a flat area keeps its brightness. Equal shares
            // stand in if rounding left no measurable coverage.
            w = total > 0.0 ? static_cast<float>(w / total) : 1.0f / static_cast<float>(span.weights.size());
        }
    }
    return spans;
}

using Premultiplied = std::array<float, 4>; // alpha, and red, green, blue times alpha

Premultiplied Load(uint32_t p) {
    const float a = static_cast<float>(p >> 24) / 255.0f;
    return {a, a * static_cast<float>((p >> 16) & 0xFF), a * static_cast<float>((p >> 8) & 0xFF),
            a * static_cast<float>(p & 0xFF)};
}

// Undoes Load by dividing the colour by alpha. Opaque red averaged equally with a clear pixel is
// {0.5, 127.5, 0, 0}, which stores alpha 128 and red still at 255.
uint32_t Store(const Premultiplied& v) {
    const auto channel = [](float c) {
        return static_cast<uint32_t>(std::clamp(static_cast<int>(std::lround(c)), 0, 255));
    };
    // With no alpha there is no colour to recover, and the division would be by 0.
    if (v[0] <= 0.0f) {
        return 0;
    }
    return (channel(v[0] * 255.0f) << 24) | (channel(v[1] / v[0]) << 16) | (channel(v[2] / v[0]) << 8) |
           channel(v[3] / v[0]);
}

} // namespace

void Resample(const Bitmap& src, SourceRect source, Bitmap& dst, int x, int y, int width, int height) {
    source.left = std::max(source.left, 0);
    source.top = std::max(source.top, 0);
    source.right = std::min(source.right, src.Width());
    source.bottom = std::min(source.bottom, src.Height());
    const int sourceWidth = source.right - source.left;
    const int sourceHeight = source.bottom - source.top;
    // Spans divides by the size and indexes up to count - 1, so neither may be 0.
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) {
        return;
    }
    // The spans count from the rectangle's own corner, not the bitmap's, and depend on one axis
    // only, so one set serves all rows and another all columns.
    const std::vector<Span> columns = Spans(sourceWidth, width);
    const std::vector<Span> rows = Spans(sourceHeight, height);
    // Across first: every source row of the rectangle reduced to the destination's width.
    std::vector<Premultiplied> across(static_cast<std::size_t>(sourceHeight) *
                                      static_cast<std::size_t>(width));
    for (int row = 0; row < sourceHeight; ++row) {
        const uint32_t* in = src.Row(source.top + row) + source.left;
        Premultiplied* out = across.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        for (int i = 0; i < width; ++i) {
            const Span& span = columns[static_cast<std::size_t>(i)];
            Premultiplied sum{};
            for (std::size_t k = 0; k < span.weights.size(); ++k) {
                const Premultiplied p = Load(in[span.first + static_cast<int>(k)]);
                for (int c = 0; c < 4; ++c) {
                    sum[static_cast<std::size_t>(c)] += span.weights[k] * p[static_cast<std::size_t>(c)];
                }
            }
            out[i] = sum;
        }
    }
    // Then down, into the destination, clipped to it.
    for (int j = 0; j < height; ++j) {
        // Clipping skips pixels only after the spans are fixed, so an image partly outside dst
        // keeps its scale and alignment.
        const int ty = y + j;
        if (ty < 0 || ty >= dst.Height()) {
            continue;
        }
        const Span& span = rows[static_cast<std::size_t>(j)];
        uint32_t* out = dst.Row(ty);
        for (int i = 0; i < width; ++i) {
            const int tx = x + i;
            if (tx < 0 || tx >= dst.Width()) {
                continue;
            }
            Premultiplied sum{};
            for (std::size_t k = 0; k < span.weights.size(); ++k) {
                const Premultiplied& p = across[static_cast<std::size_t>(span.first + static_cast<int>(k)) *
                                                    static_cast<std::size_t>(width) +
                                                static_cast<std::size_t>(i)];
                for (int c = 0; c < 4; ++c) {
                    sum[static_cast<std::size_t>(c)] += span.weights[k] * p[static_cast<std::size_t>(c)];
                }
            }
            out[tx] = Store(sum);
        }
    }
}

} // namespace cindermill::raster
