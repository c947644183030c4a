#pragma once
// Peak and RMS level of a stream of interleaved frames, over all channels.

#include <cstdint>
#include <string>

namespace cindermill::render {

class LevelMeter {
public:
    void Add(const double* interleaved, int64_t frames, int channels) noexcept;

    [[nodiscard]] double Peak() const { return mPeak; }
    [[nodiscard]] double Rms() const;
    [[nodiscard]] int64_t Samples() const { return mSamples; }
    /// Samples that were not finite numbers (counted, left out of peak and RMS).
    [[nodiscard]] int64_t NonFinite() const { return mNonFinite; }

private:
    double mPeak = 0.0;
    double mSumOfSquares = 0.0;
    int64_t mSamples = 0;
    int64_t mNonFinite = 0;
};

/// A level in dBFS with one decimal, "-inf" for silence.
[[nodiscard]] std::string DecibelText(double linear);

} // namespace cindermill::render
