#pragma once

#include <cstdint>

namespace cindermill::dsp {

// Delay of up to `Capacity` samples on a power-of-two ring; the output of a call is the sample
// given `Delay()` calls earlier (0 until then). Every call writes the ring, so the line always
// holds the last `Capacity` inputs: a new delay takes effect at once with the real history.
template <std::uint32_t Capacity>
class SampleDelay {
public:
    static constexpr std::uint32_t kCapacity = Capacity;

    // The delay, limited to [0, Capacity].
    void SetDelay(std::uint32_t delay) { mDelay = delay < Capacity ? delay : Capacity; }
    [[nodiscard]] std::uint32_t Delay() const { return mDelay; }

    double Process(double x) {
        mRing[mWrite] = x;
        const double delayed = mRing[(mWrite - mDelay) & kMask];
        mWrite = (mWrite + 1) & kMask;
        return delayed;
    }

    // `frames` calls at once: out[i] = Process(in[i * inStride]). in and out may be the same.
    void Process(const double* in, int inStride, double* out, int frames) {
        std::uint32_t write = mWrite;
        const std::uint32_t delay = mDelay;
        for (int i = 0; i < frames; ++i) {
            mRing[write] = in[i * inStride];
            out[i] = mRing[(write - delay) & kMask];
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
        while (size < Capacity + 1) {
            size *= 2;
        }
        return size;
    }
    static constexpr std::uint32_t kMask = RingSize() - 1;

    double mRing[RingSize()] = {};
    std::uint32_t mWrite = 0;
    std::uint32_t mDelay = Capacity;
};

} // namespace cindermill::dsp
