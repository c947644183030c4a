/*
 * Accumulates the peak and the sum of squares across successive Add calls, so the levels cover the
 * whole stream whatever the block sizes.
 */
#include "tools/render/LevelMeter.h"

#include <cmath>
#include <cstdio>

namespace cindermill::render {

void LevelMeter::Add(const double* interleaved, int64_t frames, int channels) noexcept {
    const int64_t count = frames * channels;
    double peak = mPeak;
    double sum = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        const double value = interleaved[i];
        if (!std::isfinite(value)) {
            ++mNonFinite;
            continue;
        }
        peak = std::fmax(peak, std::fabs(value));
        sum += value * value;
    }
    mPeak = peak;
    mSumOfSquares += sum;
    // Counts the non-finite samples too; Rms subtracts them again.
    mSamples += count;
}

double LevelMeter::Rms() const {
    const int64_t finite = mSamples - mNonFinite;
    return finite > 0 ? std::sqrt(mSumOfSquares / static_cast<double>(finite)) : 0.0;
}

std::string DecibelText(double linear) {
    // Negated so that NaN also gives "-inf"; 0.5 gives 20 * log10(0.5), printed as "-6.0".
    if (!(linear > 0.0)) {
        return "-inf";
    }
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", 20.0 * std::log10(linear));
    return text;
}

} // namespace cindermill::render
