#pragma once

#include "effect/dsp/ProcessKernels.h"

#include <algorithm>
#include <cstdint>

namespace cindermill::dsp {

inline constexpr std::uint32_t kMaxPhases = 8;
inline constexpr std::uint32_t kMaxTapsPerPhase = kHistoryTaps;
inline constexpr int kMinPrototypeLength = 8;
inline constexpr int kMaxPrototypeLength = 1016;

// A finished design: the N-tap low-pass prototype distributed over L phases, tap-major,
// mCoefficients[k][p] = prototype coefficient k L + p (or k L + L - 1 - p, see PhaseOrder).
struct PolyphaseDesign {
    std::uint32_t mLength = 0; // prototype length N
    std::uint32_t mTaps = 0;   // taps per phase, N / L
    std::uint32_t mFactor = 0; // number of phases L
    alignas(64) double mCoefficients[kMaxTapsPerPhase][kMaxPhases] = {};
};

// The number of phases a design request yields: 1 to kMaxPhases.
constexpr std::uint32_t DesignedFactor(int factor) {
    return static_cast<std::uint32_t>(std::clamp(factor, 1, static_cast<int>(kMaxPhases)));
}

// Prototype length that a design request yields for factor L: the request limited to [8, 1016]
// and to what L phases can hold, then raised to a multiple of L.
constexpr std::uint32_t DesignedLength(int factor, int requestedLength) {
    const std::uint32_t phases = DesignedFactor(factor);
    const int capacity = std::min(kMaxPrototypeLength, static_cast<int>(phases * kMaxTapsPerPhase));
    auto length = static_cast<std::uint32_t>(std::clamp(requestedLength, kMinPrototypeLength, capacity));
    while (length % phases != 0) {
        ++length;
    }
    return length;
}

// Delay, in host samples, of an up-sampler and a down-sampler of these prototype lengths with
// factor L in the engine's chain: the centres of both prototypes, less the L - 1 oversampled
// samples that reading the up-sampler's phases from the last to the first takes off.
constexpr double ChainDelay(std::uint32_t interpolatorLength, std::uint32_t decimatorLength,
                            std::uint32_t factor) {
    const double centres = (interpolatorLength - 1.0) / 2.0 + (decimatorLength - 1.0) / 2.0;
    return (centres - (factor - 1.0)) / factor;
}

// How a design's phases meet the oversampled samples of a host frame. The filters below take the
// up-sampler's phase outputs from the last to the first and feed the down-sampler's phases from
// the first to the last; with the prototype's phases in their own order (kFrameReversed), each
// frame's oversampled samples reach the band stage in reverse time order, which the 1.0 sound at
// 4x has. Distributed the other way round (kTimeOrder, phase p in row L - 1 - p), the same filters
// give the band stage the samples in time order, as a plain up-sampler would: the linear chain and
// its delay are the same, but the non-linear stage no longer sees each frame folded in time, which
// otherwise intermodulates the signal with its images at the host rate's multiples.
enum class PhaseOrder : int { kFrameReversed = 0, kTimeOrder = 1 };

// Designs the N-tap low-pass prototype and distributes it over L phases. The factor is limited
// to 1 .. kMaxPhases, the cut-off to [0, 0.5] and the length as DesignedLength says. Allocates
// scratch memory and calls the library's trigonometric functions: never call it on the audio
// path.
void DesignPolyphase(PolyphaseDesign& design, int factor, double cutoff, int requestedLength,
                     int windowNumber, double parameter, PhaseOrder order = PhaseOrder::kFrameReversed);

// Whether the filters below can run a design: its factor must divide kMaxStepsPerFrame, so that
// there is a number of oversampled samples per host frame (2, 4 or 8) that it divides.
bool FiltersCanRun(const PolyphaseDesign& design);

// Up-sampler of a channel pair. Each input sample yields L phase outputs per channel, the sum over
// k ascending of coefficient k of the phase times the k-th newest input; the frame's `steps`
// oversampled samples are the phase outputs times L, taken from phase L - 1 down to 0 and around
// again. Both channels share the coefficients and one mirrored history ring.
class PolyphaseInterpolator {
public:
    // Installs a design (coefficients and header); the history is kept. A design the filters
    // cannot run is refused: false, nothing changes. Allocates nothing.
    bool Prepare(const PolyphaseDesign& design);
    // Clears the input history.
    void Reset();
    // Up-samples `frames` {left, right} pairs of `input` into `frames` x `steps` {left, right}
    // pairs of `out` (steps 1 .. kMaxStepsPerFrame).
    void Process(const double* input, double* out, int frames, int steps, const ProcessKernels& kernels);

    std::uint32_t Factor() const { return mFactor; }
    std::uint32_t Length() const { return mLength; }
    std::uint32_t Taps() const { return mTaps; }
    double Gain() const { return mGain; }
    double Coefficient(std::uint32_t tap, std::uint32_t phase) const { return mCoefficients[tap][phase]; }

private:
    void ProcessAnyFactor(const double* input, double* out, int frames, int steps);

    std::uint32_t mFactor = 0;
    std::uint32_t mLength = 0;
    std::uint32_t mTaps = 0;
    double mGain = 0.0;
    std::uint32_t mPosition = 0; // ring position of the newest input
    alignas(64) double mCoefficients[kMaxTapsPerPhase][kMaxPhases] = {};
    // Rows of 2 L values as the kernels read them, one after the other: {c3, c3, c2, c2, c1, c1,
    // c0, c0} at L = 4.
    alignas(64) double mKernelCoefficients[kMaxTapsPerPhase * 2 * kMaxPhases] = {};
    alignas(64) double mHistory[2 * kHistoryCapacity][2] = {};
};

// Down-sampler of a channel pair. Oversampled sample j of a frame of `steps` (a multiple of L)
// enters phase j mod L; every phase output (the sum over k ascending of coefficient k times the
// k-th newest sample of the phase) is added, in sample order, to the frame's output, which starts
// at 0.
class PolyphaseDecimator {
public:
    // Installs a design; the history is kept when the factor stays, and cleared otherwise. A
    // design the filters cannot run is refused: false, nothing changes. Allocates nothing.
    bool Prepare(const PolyphaseDesign& design);
    // Clears the history.
    void Reset();
    // Down-samples `frames` host frames of `steps` oversampled {left, right} pairs each into
    // `frames` {left, right} pairs of `out`. A `steps` that is not a multiple of L gives silence.
    void Process(const double* in, double* out, int frames, int steps, const ProcessKernels& kernels);

    std::uint32_t Factor() const { return mFactor; }
    std::uint32_t Length() const { return mLength; }
    std::uint32_t Taps() const { return mTaps; }
    double Coefficient(std::uint32_t tap, std::uint32_t phase) const { return mCoefficients[tap][phase]; }

private:
    void ProcessAnyFactor(const double* in, double* out, int frames, int steps);

    std::uint32_t mFactor = 0;
    std::uint32_t mLength = 0;
    std::uint32_t mTaps = 0;
    std::uint32_t mPosition = 0; // ring position of the newest entry
    alignas(64) double mCoefficients[kMaxTapsPerPhase][kMaxPhases] = {};
    // Rows of 2 L values as the kernels read them, one after the other: {c0, c0, c1, c1, c2, c2,
    // c3, c3} at L = 4.
    alignas(64) double mKernelCoefficients[kMaxTapsPerPhase * 2 * kMaxPhases] = {};
    // Entries of L {left, right} pairs (2 L values each, laid end to end), one per L oversampled
    // samples.
    alignas(64) double mHistory[2 * kHistoryCapacity * 2 * kMaxPhases] = {};
};

// DesignPolyphase, then Prepare. Never call it on the audio path.
bool DesignDecimator(PolyphaseDecimator& d, int factor, double cutoff, int requestedLength, int windowNumber,
                     double parameter);
bool DesignInterpolator(PolyphaseInterpolator& f, int factor, double cutoff, int requestedLength,
                        int windowNumber, double parameter);

} // namespace cindermill::dsp
