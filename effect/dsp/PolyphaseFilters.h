#pragma once

#include <cassert>
#include <cstdint>

namespace cindermill::dsp {

inline constexpr std::uint32_t kMaxPhases = 8;
inline constexpr std::uint32_t kMaxTapsPerPhase = 128;
inline constexpr int kMinPrototypeLength = 8;
inline constexpr int kMaxPrototypeLength = 1016;

// Coefficient tables are stored tap-major, mCoefficients[k][p] = prototype coefficient k L + p,
// so that one tap of all phases is one contiguous vector. Delay lines are rings of
// kMaxTapsPerPhase samples with a mirrored copy: sample i is written at position pos and
// pos + kMaxTapsPerPhase, so that the newest T samples, newest first, are always the
// contiguous run starting at pos. The ring is as long as the capacity whatever T is, so a
// redesign with another T reads the true input history.

// Up-sampler of one channel: every input sample yields L phase outputs. All phases receive the
// same input, so they share one history.
struct PolyphaseInterpolator {
    std::uint32_t mReadIndex = 0; // the phase output taken next
    std::uint32_t mLength = 0;    // prototype length N
    std::uint32_t mTaps = 0;      // taps per phase, N / L
    std::uint32_t mFactor = 0;    // number of phases L
    double mGain = 0.0;           // L; applied to every phase output as it is read
    alignas(64) double mPhaseOutputs[kMaxPhases] = {};
    alignas(64) double mCoefficients[kMaxTapsPerPhase][kMaxPhases] = {};
    alignas(64) double mHistory[2 * kMaxTapsPerPhase] = {};
    std::uint32_t mHistoryPosition = 0;
};

// Down-sampler of one channel: each oversampled sample enters the phase at the phase counter,
// and the phase outputs add up in the accumulator. The phases receive different samples but
// advance together (one sample each per L oversampled samples), so they share one position.
struct PolyphaseDecimator {
    std::uint32_t mLength = 0;       // prototype length N
    std::uint32_t mTaps = 0;         // taps per phase, N / L
    std::uint32_t mFactor = 0;       // number of phases L
    std::uint32_t mPhaseCounter = 0; // the phase that receives the next oversampled sample
    double mAccumulator = 0.0;       // sum of the phase outputs since the last output sample
    alignas(64) double mCoefficients[kMaxTapsPerPhase][kMaxPhases] = {};
    alignas(64) double mHistory[2 * kMaxTapsPerPhase][kMaxPhases] = {};
    std::uint32_t mHistoryPosition = 0;
};

// A finished design: the N-tap low-pass prototype distributed over L phases, ready to be
// installed into a filter record without designing again.
struct PolyphaseDesign {
    std::uint32_t mLength = 0; // prototype length N
    std::uint32_t mTaps = 0;   // taps per phase, N / L
    std::uint32_t mFactor = 0; // number of phases L
    alignas(64) double mCoefficients[kMaxTapsPerPhase][kMaxPhases] = {};
};

// Designs the N-tap low-pass prototype and distributes it over L phases. The factor is limited
// to 1 .. kMaxPhases, the cut-off to [0, 0.5] and the length to [8, 1016] and to what L phases
// can hold, then raised to a multiple of L. Allocates scratch memory and calls the library's
// trigonometric functions: never call it on the audio path.
void DesignPolyphase(PolyphaseDesign& design, int factor, double cutoff, int requestedLength,
                     int windowNumber, double parameter);

// Installs a finished design: header and coefficients; the phase counter and the accumulator
// become 0 (decimator), the read index L - 1 and the gain L (interpolator). Delay lines and
// phase outputs are left as they are. Allocates nothing.
void InstallDesign(PolyphaseDecimator& d, const PolyphaseDesign& design);
void InstallDesign(PolyphaseInterpolator& f, const PolyphaseDesign& design);

// DesignPolyphase, then InstallDesign. Never call it on the audio path.
void DesignDecimator(PolyphaseDecimator& d, int factor, double cutoff, int requestedLength, int windowNumber,
                     double parameter);

// DesignPolyphase, then InstallDesign. Never call it on the audio path.
void DesignInterpolator(PolyphaseInterpolator& f, int factor, double cutoff, int requestedLength,
                        int windowNumber, double parameter);

// Prototype length that a design request yields for factor L (after all limits).
std::uint32_t DesignedLength(int factor, int requestedLength);

// Enters one input sample: phase output p becomes the sum over k of coefficient k of phase p
// times the k-th newest input (newest first, k ascending); the read index becomes L - 1.
void InterpolatorPush(PolyphaseInterpolator& f, double x);

// Enters `count` oversampled samples (count a multiple of L, starting at phase 0): sample j goes
// to phase j mod L, and each phase output is added to the accumulator in sample order. The sum
// of each phase output runs over k ascending, newest sample first.
void DecimatorPush(PolyphaseDecimator& d, const double* samples, std::uint32_t count);

// The two channels at once: the same results as the single calls, with the two channels'
// independent sums interleaved so that neither waits on the other's additions. Falls back to
// the single calls when the two designs differ in shape.
void InterpolatorPushPair(PolyphaseInterpolator& left, PolyphaseInterpolator& right, double xLeft,
                          double xRight);
void DecimatorPushPair(PolyphaseDecimator& left, PolyphaseDecimator& right, const double* samplesLeft,
                       const double* samplesRight, std::uint32_t count);

} // namespace cindermill::dsp
