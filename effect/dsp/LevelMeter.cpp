#include "effect/dsp/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace cindermill::dsp {

namespace {

// The largest magnitude and the sum of squares of the samples, four lanes at a time in vector registers
// (this runs over every sample of the input and of the output). A sample that is not finite counts as an
// over of 2 and adds no power.
void Measure(const double* samples, int frames, double& peak, double& power) {
    double lanePeak[4] = {};
    double lanePower[4] = {};
    int i = 0;
#if defined(__SSE2__)
    const __m128d magnitudeBits = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    __m128d peakLow = _mm_setzero_pd();
    __m128d peakHigh = _mm_setzero_pd();
    __m128d powerLow = _mm_setzero_pd();
    __m128d powerHigh = _mm_setzero_pd();
    for (; i + 4 <= frames; i += 4) {
        const __m128d low = _mm_loadu_pd(samples + i);
        const __m128d high = _mm_loadu_pd(samples + i + 2);
        // A NaN sample makes its lane NaN (the second operand wins), which the check below catches.
        peakLow = _mm_max_pd(peakLow, _mm_and_pd(low, magnitudeBits));
        peakHigh = _mm_max_pd(peakHigh, _mm_and_pd(high, magnitudeBits));
        powerLow = _mm_add_pd(powerLow, _mm_mul_pd(low, low));
        powerHigh = _mm_add_pd(powerHigh, _mm_mul_pd(high, high));
    }
    _mm_storeu_pd(lanePeak, peakLow);
    _mm_storeu_pd(lanePeak + 2, peakHigh);
    _mm_storeu_pd(lanePower, powerLow);
    _mm_storeu_pd(lanePower + 2, powerHigh);
#endif
    for (; i < frames; ++i) {
        const double x = samples[i];
        const double magnitude = x < 0.0 ? -x : x;
        lanePeak[0] = lanePeak[0] < magnitude || magnitude != magnitude ? magnitude : lanePeak[0];
        lanePower[0] += x * x;
    }
    peak = lanePeak[0];
    for (int k = 1; k < 4; ++k) {
        peak = peak < lanePeak[k] || lanePeak[k] != lanePeak[k] ? lanePeak[k] : peak;
    }
    power = (lanePower[0] + lanePower[1]) + (lanePower[2] + lanePower[3]);
    if (std::isfinite(power) && peak <= 1.0e30) {
        return;
    }
    // A NaN, an infinity or a sample beyond any signal somewhere (a NaN never wins the comparison above,
    // but poisons the sum): the levels of the other samples, and an over.
    peak = 2.0;
    power = 0.0;
    for (int j = 0; j < frames; ++j) {
        const double x = samples[j];
        const double magnitude = x < 0.0 ? -x : x;
        if (magnitude <= 1.0e30) {
            peak = magnitude > peak ? magnitude : peak;
            power += x * x;
        }
    }
}

// x to the power n (at least 1) by repeated squaring: a few multiplications, no library call.
double PowerOf(double x, int n) {
    double result = 1.0;
    while (n > 0) {
        if ((n & 1) != 0) {
            result *= x;
        }
        x *= x;
        n >>= 1;
    }
    return result;
}

} // namespace

LevelMeter::LevelMeter() {
    Prepare(48000.0);
}

void LevelMeter::Prepare(double sampleRate) {
    // The rates the engine takes; any other (a host may send anything) meters as 48 kHz, so that the clip
    // hold in samples always fits its counter.
    const double rate = sampleRate >= 1.0 && sampleRate <= 2147483647.0 ? sampleRate : 48000.0;
    mClipHoldSamples = static_cast<long>(kClipHoldSeconds * rate);
    mFallPerSample = std::pow(10.0, -kPeakFallDbPerSecond / (20.0 * rate));
    mKeepPerSample = std::exp(-1.0 / (kRmsTimeConstantSeconds * rate));
    Reset();
}

void LevelMeter::Reset() {
    for (int c = 0; c < kChannels; ++c) {
        mPeak[c] = 0.0;
        mMeanSquare[c] = 0.0;
    }
    mClipHoldLeft = 0;
}

void LevelMeter::Process(const double* const* channels, int channelCount, int frames) {
    if (frames <= 0) {
        return;
    }
    // The peak's fall and the RMS level's approach over the block, whatever its length.
    const double fall = PowerOf(mFallPerSample, frames);
    const double approach = 1.0 - PowerOf(mKeepPerSample, frames);
    bool over = false;
    for (int c = 0; c < kChannels; ++c) {
        const double* samples = channels != nullptr && c < channelCount ? channels[c] : nullptr;
        double peak = 0.0;
        double power = 0.0;
        if (samples != nullptr) {
            Measure(samples, frames, peak, power);
        }
        over = over || peak > 1.0;
        const double fallen = mPeak[c] * fall;
        mPeak[c] = peak > fallen ? peak : fallen;
        mMeanSquare[c] += (power / frames - mMeanSquare[c]) * approach;
        // Far below anything a meter shows (-140 dB), silence is zero rather than ever smaller numbers.
        if (mMeanSquare[c] < 1.0e-14) {
            mMeanSquare[c] = 0.0;
        }
        if (mPeak[c] < 1.0e-7) {
            mPeak[c] = 0.0;
        }
    }
    if (over) {
        mClipHoldLeft = mClipHoldSamples;
    } else if (mClipHoldLeft > 0) {
        mClipHoldLeft = mClipHoldLeft > frames ? mClipHoldLeft - frames : 0;
    }
}

double LevelMeter::Rms(int channel) const {
    return std::sqrt(mMeanSquare[Index(channel)]);
}

LevelPublication::Side LevelPublication::LevelsOf(const LevelMeter& meter) {
    Side levels;
    for (int c = 0; c < LevelMeter::kChannels; ++c) {
        levels.peak[c] = static_cast<float>(meter.Peak(c));
        levels.rms[c] = static_cast<float>(meter.Rms(c));
    }
    levels.clipped = meter.Clipped();
    return levels;
}

void LevelPublication::Store(AtomicSide& side, const Side& levels) {
    for (int c = 0; c < LevelMeter::kChannels; ++c) {
        side.peak[c].store(levels.peak[c], std::memory_order_relaxed);
        side.rms[c].store(levels.rms[c], std::memory_order_relaxed);
    }
    side.clipped.store(levels.clipped, std::memory_order_relaxed);
}

void LevelPublication::Load(const AtomicSide& side, Side& out) {
    for (int c = 0; c < LevelMeter::kChannels; ++c) {
        out.peak[c] = side.peak[c].load(std::memory_order_relaxed);
        out.rms[c] = side.rms[c].load(std::memory_order_relaxed);
    }
    out.clipped = side.clipped.load(std::memory_order_relaxed);
}

void LevelPublication::Set(const Side& input, const Side& output) {
    Store(mInput, input);
    Store(mOutput, output);
}

void LevelPublication::Publish(const LevelMeter& input, const LevelMeter& output) {
    Set(LevelsOf(input), LevelsOf(output));
}

void LevelPublication::Clear() {
    Set(Side{}, Side{});
}

void LevelPublication::Read(Side& input, Side& output) const {
    Load(mInput, input);
    Load(mOutput, output);
}

} // namespace cindermill::dsp
