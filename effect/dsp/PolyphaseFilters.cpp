/*
 * Turns a windowed low-pass prototype into polyphase coefficient tables and runs them as a stereo
 * up-sampler and down-sampler. A design is computed first, then Prepare copies it into a filter
 * together with a second, packed table for the kernels. Process picks a kernel or the scalar loop
 * for each call. Both paths work on the same history ring and position, so calls can switch
 * between them without losing state. The rings fill downwards, which puts older entries at rising
 * addresses.
 */
#include "effect/dsp/PolyphaseFilters.h"

#include "effect/dsp/FirDesign.h"

#include <cassert>
#include <memory>
#include <vector>

namespace cindermill::dsp {

namespace {

// The cut-off is a fraction of the sampling rate, so 0.5 is the Nyquist limit.
double LimitCutoff(double cutoff) {
    if (cutoff < 0.0) {
        return 0.0;
    }
    return cutoff > 0.5 ? 0.5 : cutoff;
}

// Steps the ring down by one entry, wrapping from 0 to 135 (kHistoryCapacity is 128 + 8).
std::uint32_t PreviousPosition(std::uint32_t position) {
    return position == 0 ? kHistoryCapacity - 1 : position - 1;
}

// Copies the full table, unused zero rows included, so nothing of a longer earlier design stays
// behind.
void CopyCoefficients(const PolyphaseDesign& design, double (&to)[kMaxTapsPerPhase][kMaxPhases]) {
    for (std::uint32_t k = 0; k < kMaxTapsPerPhase; ++k) {
        for (std::uint32_t p = 0; p < kMaxPhases; ++p) {
            to[k][p] = design.mCoefficients[k][p];
        }
    }
}

} // namespace

void DesignPolyphase(PolyphaseDesign& design, int factor, double cutoff, int requestedLength,
                     int windowNumber, double parameter, PhaseOrder order) {
    const std::uint32_t phases = DesignedFactor(factor);
    const std::uint32_t length = DesignedLength(factor, requestedLength);
    // Holds for any request: a length of 25 at factor 4 becomes 28, or 7 taps, and the largest at
    // factor 8 is 1016, or 127 taps.
    assert(length % phases == 0 && length / phases <= kMaxTapsPerPhase);
    std::vector<double> prototype(length, 0.0);
    DesignLowpassFir(prototype.data(), static_cast<int>(length), windowNumber, LimitCutoff(cutoff),
                     parameter);
    // A reused design may have had more taps; its old rows must not survive.
    for (auto& row : design.mCoefficients) {
        std::fill(std::begin(row), std::end(row), 0.0);
    }
    for (std::uint32_t i = 0; i < length; ++i) {
        // At L = 4, coefficient 5 goes to row 1, phase 1 in the prototype's own order, or phase 2
        // in time order.
        const std::uint32_t phase = order == PhaseOrder::kTimeOrder ? phases - 1 - i % phases : i % phases;
        design.mCoefficients[i / phases][phase] = prototype[i];
    }
    design.mFactor = phases;
    design.mLength = length;
    design.mTaps = length / phases;
}

bool FiltersCanRun(const PolyphaseDesign& design) {
    // Accepts the factors 1, 2, 4 and 8. The test for at least 1 comes first because the remainder
    // would otherwise divide by zero.
    return design.mFactor >= 1 && kMaxStepsPerFrame % design.mFactor == 0 && design.mTaps >= 1 &&
           design.mTaps <= kMaxTapsPerPhase;
}

// ---- Up-sampler

bool PolyphaseInterpolator::Prepare(const PolyphaseDesign& design) {
    if (!FiltersCanRun(design)) {
        return false;
    }
    // The history can stay even when the factor changes, because this ring holds input samples,
    // whose layout does not depend on L.
    mFactor = design.mFactor;
    mLength = design.mLength;
    mTaps = design.mTaps;
    // Each phase holds only one in L of the prototype's coefficients, so its output is scaled up
    // by L.
    mGain = static_cast<double>(design.mFactor);
    CopyCoefficients(design, mCoefficients);
    std::fill(std::begin(mKernelCoefficients), std::end(mKernelCoefficients), 0.0);
    // Rows are packed to the current factor, not to kMaxPhases: at L = 4, tap 1 starts at index 8.
    const std::uint32_t row = 2 * mFactor;
    for (std::uint32_t k = 0; k < mTaps; ++k) {
        for (std::uint32_t step = 0; step < mFactor; ++step) {
            // Step 0 takes the last phase, the same reading order as in ProcessAnyFactor.
            const double c = mCoefficients[k][mFactor - 1 - step];
            mKernelCoefficients[row * k + 2 * step] = c;
            mKernelCoefficients[row * k + 2 * step + 1] = c;
        }
    }
    return true;
}

void PolyphaseInterpolator::Reset() {
    for (auto& entry : mHistory) {
        entry[0] = 0.0;
        entry[1] = 0.0;
    }
    mPosition = 0;
}

void PolyphaseInterpolator::Process(const double* input, double* out, int frames, int steps,
                                    const ProcessKernels& kernels) {
    const int kernel = KernelFactorIndex(static_cast<int>(mFactor));
    // The kernels write exactly L samples per frame, so factor 1 or a differing step count takes
    // the scalar loop.
    if (kernel >= 0 && steps == static_cast<int>(mFactor)) {
        kernels.mInterpolate[kernel](mKernelCoefficients, mTaps, mGain, &mHistory[0][0], mPosition, input,
                                     out, frames);
    } else {
        ProcessAnyFactor(input, out, frames, steps);
    }
}

// Input and output must not overlap: with more than one step, a frame's output would overwrite
// inputs not yet read.
void PolyphaseInterpolator::ProcessAnyFactor(const double* input, double* out, int frames, int steps) {
    assert(mFactor >= 1 && mFactor <= kMaxPhases);
    for (int f = 0; f < frames; ++f) {
        mPosition = PreviousPosition(mPosition);
        for (int c = 0; c < 2; ++c) {
            mHistory[mPosition][c] = input[2 * f + c];
            // The second copy lets the tap loop read on without wrapping: from position 130, 20
            // taps read entries 130 to 149, where 136 onwards mirror 0 onwards.
            mHistory[mPosition + kHistoryCapacity][c] = input[2 * f + c];
        }
        for (int c = 0; c < 2; ++c) {
            double phases[kMaxPhases] = {};
            for (std::uint32_t k = 0; k < mTaps; ++k) {
                for (std::uint32_t p = 0; p < mFactor; ++p) {
                    phases[p] += mCoefficients[k][p] * mHistory[mPosition + k][c];
                }
            }
            std::uint32_t read = mFactor - 1;
            for (int step = 0; step < steps; ++step) {
                out[2 * (steps * f + step) + c] = phases[read] * mGain;
                // With L = 4 and 8 steps the phases are read 3, 2, 1, 0, 3, 2, 1, 0.
                read = (read == 0 ? mFactor : read) - 1;
            }
        }
    }
}

// ---- Down-sampler

bool PolyphaseDecimator::Prepare(const PolyphaseDesign& design) {
    if (!FiltersCanRun(design)) {
        return false;
    }
    // An entry is 2 L values wide, so a new factor would misread the old ring. The first Prepare
    // also lands here, as the factor starts at 0.
    if (design.mFactor != mFactor) {
        Reset();
    }
    mFactor = design.mFactor;
    mLength = design.mLength;
    mTaps = design.mTaps;
    CopyCoefficients(design, mCoefficients);
    std::fill(std::begin(mKernelCoefficients), std::end(mKernelCoefficients), 0.0);
    const std::uint32_t row = 2 * mFactor;
    for (std::uint32_t k = 0; k < mTaps; ++k) {
        for (std::uint32_t step = 0; step < mFactor; ++step) {
            const double c = mCoefficients[k][step];
            mKernelCoefficients[row * k + 2 * step] = c;
            mKernelCoefficients[row * k + 2 * step + 1] = c;
        }
    }
    return true;
}

void PolyphaseDecimator::Reset() {
    std::fill(std::begin(mHistory), std::end(mHistory), 0.0);
    mPosition = 0;
}

void PolyphaseDecimator::Process(const double* in, double* out, int frames, int steps,
                                 const ProcessKernels& kernels) {
    const int kernel = KernelFactorIndex(static_cast<int>(mFactor));
    // The zero test must precede the remainder. At L = 4, 6 steps give silence, and the history
    // does not advance.
    if (mFactor == 0 || steps <= 0 || steps % static_cast<int>(mFactor) != 0) {
        std::fill(out, out + 2 * static_cast<std::ptrdiff_t>(frames > 0 ? frames : 0), 0.0);
    } else if (kernel >= 0 && steps == static_cast<int>(mFactor)) {
        kernels.mDecimate[kernel](mKernelCoefficients, mTaps, mHistory, mPosition, in, out, frames);
    } else {
        ProcessAnyFactor(in, out, frames, steps);
    }
}

void PolyphaseDecimator::ProcessAnyFactor(const double* in, double* out, int frames, int steps) {
    assert(mFactor >= 1 && steps % mFactor == 0);
    // Entries of mFactor pairs laid end to end: entry e starts at e * stride.
    const std::uint32_t stride = 2 * mFactor;
    double* ring = mHistory;
    for (int f = 0; f < frames; ++f) {
        double total[2] = {0.0, 0.0};
        // Each round enters L samples as one ring entry and adds its result to the frame: 8 steps
        // at L = 4 make two rounds.
        for (std::uint32_t round = 0; round < static_cast<std::uint32_t>(steps) / mFactor; ++round) {
            mPosition = PreviousPosition(mPosition);
            double* entry = ring + mPosition * stride;
            double* mirror = ring + (mPosition + kHistoryCapacity) * stride;
            for (std::uint32_t i = 0; i < stride; ++i) {
                // For L = 4 and 8 steps, round 1 of frame 1 starts at input value 16 + 8 = 24.
                entry[i] = in[2 * steps * f + round * stride + i];
                mirror[i] = entry[i];
            }
            for (int c = 0; c < 2; ++c) {
                // Phases are summed separately and then added in order; floating-point rounding
                // depends on that order, and the kernels follow the same one.
                double phases[kMaxPhases] = {};
                for (std::uint32_t k = 0; k < mTaps; ++k) {
                    const double* older = entry + k * stride;
                    for (std::uint32_t p = 0; p < mFactor; ++p) {
                        phases[p] += mCoefficients[k][p] * older[2 * p + c];
                    }
                }
                for (std::uint32_t p = 0; p < mFactor; ++p) {
                    total[c] += phases[p];
                }
            }
        }
        out[2 * f] = total[0];
        out[2 * f + 1] = total[1];
    }
}

bool DesignDecimator(PolyphaseDecimator& d, int factor, double cutoff, int requestedLength, int windowNumber,
                     double parameter) {
    // The table alone takes 8 KiB (128 x 8 doubles), so the temporary design lives on the heap.
    const auto design = std::make_unique<PolyphaseDesign>();
    DesignPolyphase(*design, factor, cutoff, requestedLength, windowNumber, parameter);
    // A factor of 20 is limited to 8 and accepted, while 3 yields a design that Prepare refuses,
    // leaving the filter as it was.
    return d.Prepare(*design);
}

bool DesignInterpolator(PolyphaseInterpolator& f, int factor, double cutoff, int requestedLength,
                        int windowNumber, double parameter) {
    const auto design = std::make_unique<PolyphaseDesign>();
    DesignPolyphase(*design, factor, cutoff, requestedLength, windowNumber, parameter);
    return f.Prepare(*design);
}

} // namespace cindermill::dsp
