#pragma once

// The inner loops of the engine, built once per instruction set and chosen at load. Every
// version computes each sum in the same order as the plain scalar code, without fused
// multiply-add, so all versions give the same results bit for bit. The data they work on is
// laid out the same way for every version, so an engine can change versions at any time.

#include <cstdint>

namespace cindermill::dsp {

// Oversampled samples per channel in one group of the shaping stage, which is also what one host
// sample carries at the default factor of 4.
inline constexpr int kStepsPerFrame = 4;
// Entries of a group: {left, right} of step 0, then of step 1, and so on.
inline constexpr int kFrameLanes = 2 * kStepsPerFrame;
// The most oversampled samples a host frame carries (the factor 8); the kernels are built for the
// factors 2, 4 and 8.
inline constexpr int kMaxStepsPerFrame = 8;

// Four oversampled stereo samples, step-major: one host sample's worth at the factor 4. At other
// factors the oversampled samples run on through consecutive groups (two groups per host sample at
// 8, two host samples per group at 2).
struct alignas(64) OversampledFrame {
    double mSamples[kFrameLanes];
};

// Which entry of the per-factor kernel tables serves a factor: 0 for 2, 1 for 4, 2 for 8; -1 for a
// factor without kernels.
constexpr int KernelFactorIndex(int factor) {
    return factor == 2 ? 0 : (factor == 4 ? 1 : (factor == 8 ? 2 : -1));
}

// The one-pole band splitters of both channels: low = input * x + feedback * low'.
struct SplitterLanes {
    alignas(16) double mInput[2] = {1.0, 1.0};
    alignas(16) double mFeedback[2] = {0.0, 0.0};
    alignas(16) double mState[2] = {0.0, 0.0};
};

// The four band shapers as structure of arrays: lane 0 low left, 1 low right, 2 high left,
// 3 high right. All lanes carry the same curve.
struct ShaperLanes {
    static constexpr int kLanes = 4;

    alignas(32) double mAttack[kLanes] = {};
    alignas(32) double mRelease[kLanes] = {};
    alignas(32) double mPreviousMagnitude[kLanes] = {};
    alignas(32) double mEnvelope[kLanes] = {};
    alignas(32) double mFloor[kLanes] = {};
    alignas(32) double mCurveFactor[kLanes] = {1.0, 1.0, 1.0, 1.0};
};

// What a block's settings give the shaping stage: per-lane envelope weight and drive, and the
// two band gains of the sum.
struct ShapingSettings {
    alignas(32) double mWeight[ShaperLanes::kLanes] = {10.0, 10.0, 8.0, 8.0};
    alignas(32) double mDrive[ShaperLanes::kLanes] = {};
    double mLowGain = 1.0;
    double mHighGain = 1.0;
};

// Capacity of the filters' mirrored history rings, in entries: the longest phase plus the most
// frames a kernel writes before it reads.
inline constexpr std::uint32_t kHistoryTaps = 128;
inline constexpr std::uint32_t kKernelFrameGroup = 8;
inline constexpr std::uint32_t kHistoryCapacity = kHistoryTaps + kKernelFrameGroup;

// L-phase up-sampling (L the kernel's factor) of `frames` stereo input samples ({left, right}
// pairs). `position` is the ring entry of the newest input; each sample takes the entry below it
// (mirrored kHistoryCapacity entries higher, so that the newest `taps` entries are always
// contiguous), and the L oversampled {left, right} pairs of frame f (2 L values from out + 2 L f)
// receive, for step s, gain x the sum over k ascending of coefficients[k][s] x the k-th newest
// input. The coefficient rows are 2 L values, step-major pairs {c, c} with the phases in reading
// order (L - 1 down to 0).
using InterpolateKernel = void (*)(const double* coefficients, std::uint32_t taps, double gain, double* ring,
                                   std::uint32_t& position, const double* input, double* out, int frames);

// L-phase down-sampling of `frames` host frames of L oversampled {left, right} pairs each (2 L
// values per frame from in). Each frame enters the ring as one entry of 2 L values, the same way;
// out receives per frame {left, right}: the phase sums (k ascending) added in phase order to 0.
// The coefficient rows are {c0, c0, c1, c1, ...}.
using DecimateKernel = void (*)(const double* coefficients, std::uint32_t taps, double* ring,
                                std::uint32_t& position, const double* in, double* out, int frames);

// Splits, shapes, weights and limits `frames` oversampled frames: in holds the up-sampled
// samples, out receives the band sums that go to the decimator.
using ShapeKernel = void (*)(SplitterLanes& splitter, ShaperLanes& shapers, const ShapingSettings& settings,
                             const OversampledFrame* in, OversampledFrame* out, int frames);

// The instruction sets the kernels are built for.
enum class SimdPath : int { kSse2 = 0, kAvx2 = 1, kAvx512 = 2 };
inline constexpr int kSimdPathCount = 3;

struct ProcessKernels {
    // By KernelFactorIndex.
    InterpolateKernel mInterpolate[3] = {};
    DecimateKernel mDecimate[3] = {};
    // By curve number; null for the curves that run through the scalar shaping stage.
    ShapeKernel mShape[9] = {};
};

// "sse2", "avx2" or "avx512".
const char* SimdPathName(SimdPath path);

// Built into this module and supported by this processor and system.
bool SimdPathAvailable(SimdPath path);

// The fastest available path, chosen once when the module is loaded.
SimdPath BestSimdPath();

// The kernels of a path; an unavailable path gives the SSE2 kernels.
const ProcessKernels& KernelsFor(SimdPath path);

} // namespace cindermill::dsp
