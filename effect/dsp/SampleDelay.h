#pragma once

#include <cstdint>

namespace cindermill::dsp {

// Fixed delay of `Delay` samples on a power-of-two ring; the output of a call is the sample
// given `Delay` calls earlier (0 until then).
template <std::uint32_t Delay>
class SampleDelay {
public:
    static constexpr std::uint32_t kDelay = Delay;

    double Process(double x) {
        mRing[mWrite] = x;
        const double delayed = mRing[(mWrite - Delay) & kMask];
        mWrite = (mWrite + 1) & kMask;
        return delayed;
    }

    // `frames` calls at once: out[i] = Process(in[i * inStride]). in and out may be the same.
    void Process(const double* in, int inStride, double* out, int frames) {
        std::uint32_t write = mWrite;
        for (int i = 0; i < frames; ++i) {
            mRing[write] = in[i * inStride];
            out[i] = mRing[(write - Delay) & kMask];
            write = (write + 1) & kMask;
        }
        mWrite = write;
    }

    // `frames` calls whose outputs are not needed.
    void Write(const double* in, int frames) {
        std::uint32_t write = mWrite;
        for (int i = 0; i < frames; ++i) {
            mRing[write] = in[i];
            write = (write + 1) & kMask;
        }
        mWrite = write;
    }

    // Silence in the whole line.
    void Reset() {
        for (double& x : mRing) {
            x = 0.0;
        }
    }

private:
    static constexpr std::uint32_t RingSize() {
        std::uint32_t size = 1;
        while (size < Delay + 1) {
            size *= 2;
        }
        return size;
    }
    static constexpr std::uint32_t kMask = RingSize() - 1;

    double mRing[RingSize()] = {};
    std::uint32_t mWrite = 0;
};

} // namespace cindermill::dsp
