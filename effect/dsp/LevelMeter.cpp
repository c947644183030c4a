#include "effect/dsp/LevelMeter.h"

#include <cmath>

namespace cindermill::dsp {

void LevelMeter::Prepare(double sampleRate) {
    mSampleRate = sampleRate > 0.0 && std::isfinite(sampleRate) ? sampleRate : 48000.0;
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
    const double seconds = frames / mSampleRate;
    const double fall = std::pow(10.0, -kPeakFallDbPerSecond * seconds / 20.0);
    const double approach = 1.0 - std::exp(-seconds / kRmsTimeConstantSeconds);
    bool over = false;
    for (int c = 0; c < kChannels; ++c) {
        const double* samples = channels != nullptr && c < channelCount ? channels[c] : nullptr;
        double peak = 0.0;
        double power = 0.0;
        if (samples != nullptr) {
            for (int i = 0; i < frames; ++i) {
                const double x = samples[i];
                const double magnitude = x < 0.0 ? -x : x;
                if (!(magnitude <= 1.0e30)) {
                    // Infinite or NaN: an over, without power that would poison the average.
                    peak = 2.0;
                    continue;
                }
                peak = magnitude > peak ? magnitude : peak;
                power += x * x;
            }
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
        mClipHoldLeft = static_cast<long>(kClipHoldSeconds * mSampleRate);
    } else if (mClipHoldLeft > 0) {
        mClipHoldLeft = mClipHoldLeft > frames ? mClipHoldLeft - frames : 0;
    }
}

double LevelMeter::Rms(int channel) const {
    return std::sqrt(mMeanSquare[Index(channel)]);
}

void LevelPublication::Store(AtomicSide& side, const LevelMeter& meter) {
    for (int c = 0; c < LevelMeter::kChannels; ++c) {
        side.peak[c].store(static_cast<float>(meter.Peak(c)), std::memory_order_relaxed);
        side.rms[c].store(static_cast<float>(meter.Rms(c)), std::memory_order_relaxed);
    }
    side.clipped.store(meter.Clipped(), std::memory_order_relaxed);
}

void LevelPublication::Store(AtomicSide& side, const Side& levels) {
    for (int c = 0; c < LevelMeter::kChannels; ++c) {
        side.peak[c].store(levels.peak[c], std::memory_order_relaxed);
        side.rms[c].store(levels.rms[c], std::memory_order_relaxed);
    }
    side.clipped.store(levels.clipped, std::memory_order_relaxed);
}

void LevelPublication::Set(const Side& input, const Side& output) {
    Store(mInput, input);
    Store(mOutput, output);
}

void LevelPublication::Load(const AtomicSide& side, Side& out) {
    for (int c = 0; c < LevelMeter::kChannels; ++c) {
        out.peak[c] = side.peak[c].load(std::memory_order_relaxed);
        out.rms[c] = side.rms[c].load(std::memory_order_relaxed);
    }
    out.clipped = side.clipped.load(std::memory_order_relaxed);
}

void LevelPublication::Publish(const LevelMeter& input, const LevelMeter& output) {
    Store(mInput, input);
    Store(mOutput, output);
}

void LevelPublication::Clear() {
    const LevelMeter silence;
    Publish(silence, silence);
}

void LevelPublication::Read(Side& input, Side& output) const {
    Load(mInput, input);
    Load(mOutput, output);
}

} // namespace cindermill::dsp
