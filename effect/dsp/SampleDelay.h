#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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
        if (frames <= 0) {
            return;
        }
        if (static_cast<std::uint32_t>(frames) + mDelay > kRingSize) {
            for (int i = 0; i < frames; ++i) {
                out[i] = Process(in[i * inStride]);
            }
            return;
        }
        // Where all of the block fits the ring beside what it reads, the block can go in first and
        // come out after: each output is then the sample written Delay() calls before it, whether
        // that came with this block or before, as sample by sample.
        const std::uint32_t start = mWrite;
        Write(in, inStride, frames);
        Read((start - mDelay) & kMask, out, frames);
    }

    // `frames` calls whose outputs are not needed.
    void Write(const double* in, int frames) { Write(in, 1, frames); }

    // Silence in the whole line.
    void Reset() {
        for (double& x : mRing) {
            x = 0.0;
        }
    }

private:
    // Copies in runs up to the ring's end, so that no index wraps inside a loop.
    void Write(const double* in, int inStride, int frames) {
        std::uint32_t write = mWrite;
        for (int done = 0; done < frames;) {
            const int run = Run(write, frames - done);
            const double* from = in + static_cast<std::ptrdiff_t>(done) * inStride;
            if (inStride == 1) {
                std::memcpy(mRing + write, from, static_cast<std::size_t>(run) * sizeof(double));
            } else {
                for (int i = 0; i < run; ++i) {
                    mRing[write + static_cast<std::uint32_t>(i)] =
                        from[static_cast<std::ptrdiff_t>(i) * inStride];
                }
            }
            write = (write + static_cast<std::uint32_t>(run)) & kMask;
            done += run;
        }
        mWrite = write;
    }

    void Read(std::uint32_t read, double* out, int frames) const {
        for (int done = 0; done < frames;) {
            const int run = Run(read, frames - done);
            std::memcpy(out + done, mRing + read, static_cast<std::size_t>(run) * sizeof(double));
            read = (read + static_cast<std::uint32_t>(run)) & kMask;
            done += run;
        }
    }

    // How many of `wanted` entries follow `position` before the ring's end.
    static int Run(std::uint32_t position, int wanted) {
        const std::uint32_t room = kRingSize - position;
        return static_cast<std::uint32_t>(wanted) < room ? wanted : static_cast<int>(room);
    }

    static constexpr std::uint32_t RingSize() {
        std::uint32_t size = 1;
        while (size < Capacity + 1) {
            size *= 2;
        }
        return size;
    }
    static constexpr std::uint32_t kRingSize = RingSize();
    static constexpr std::uint32_t kMask = kRingSize - 1;

    double mRing[RingSize()] = {};
    std::uint32_t mWrite = 0;
    std::uint32_t mDelay = Capacity;
};

} // namespace cindermill::dsp
