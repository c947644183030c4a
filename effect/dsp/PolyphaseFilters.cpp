/*
 * Designs a low-pass prototype, deals it out over phases and runs it as the up-sampler and the
 * down-sampler of a stereo pair. The design step allocates and ends in Prepare, which copies the
 * coefficients into the filter; Process then only reads them and moves the history ring. Factor 4
 * goes through the instruction-set kernels, factors 1 and 2 through the scalar loops here, on the
 * same ring and mPosition. Prepare must have succeeded before the first Process.
 */
#include "effect/dsp/PolyphaseFilters.h"

#include "effect/dsp/FirDesign.h"

#include <cassert>
#include <memory>
#include <vector>

namespace cindermill::dsp {

namespace {

// The cut-off is a fraction of the sample rate, so 0.5 is the Nyquist frequency.
double LimitCutoff(double cutoff) {
    if (cutoff < 0.0) {
        return 0.0;
    }
    return cutoff > 0.5 ? 0.5 : cutoff;
}

// The rings fill downwards, so the k-th newest entry lies at position + k; stepping below 0 wraps
// to 135.
std::uint32_t PreviousPosition(std::uint32_t position) {
    return position == 0 ? kHistoryCapacity - 1 : position - 1;
}

// Copies the whole table, including the zeros past the last tap, so nothing of a longer earlier
// design remains.
void CopyCoefficients(const PolyphaseDesign& design, double (&to)[kMaxTapsPerPhase][kMaxPhases]) {
    for (std::uint32_t k = 0; k < kMaxTapsPerPhase; ++k) {
        for (std::uint32_t p = 0; p < kMaxPhases; ++p) {
            to[k][p] = design.mCoefficients[k][p];
        }
    }
}

} // namespace

void DesignPolyphase(PolyphaseDesign& design, int factor, double cutoff, int requestedLength,
                     int windowNumber, double parameter) {
    const std::uint32_t phases = DesignedFactor(factor);
    const std::uint32_t length = DesignedLength(factor, requestedLength);
    // The limits in DesignedLength make this hold: factor 3 with a request of 100 gives length
    // 102, which is 34 taps per phase.
    assert(length % phases == 0 && length / phases <= kMaxTapsPerPhase);
    std::vector<double> prototype(length, 0.0);
    DesignLowpassFir(prototype.data(), static_cast<int>(length), windowNumber, LimitCutoff(cutoff),
                     parameter);
    for (auto& row : design.mCoefficients) {
        std::fill(std::begin(row), std::end(row), 0.0);
    }
    // With 4 phases, prototype coefficient 9 becomes tap 2 of phase 1.
    for (std::uint32_t i = 0; i < length; ++i) {
        design.mCoefficients[i / phases][i % phases] = prototype[i];
    }
    design.mFactor = phases;
    design.mLength = length;
    design.mTaps = length / phases;
}

bool FiltersCanRun(const PolyphaseDesign& design) {
    // The factor is checked against 0 first, its value in a design not yet filled, because the
    // remainder divides by it. Factors 1, 2 and 4 pass; 3 and 5 to 8 are refused here although
    // DesignPolyphase accepts them.
    return design.mFactor >= 1 && kStepsPerFrame % design.mFactor == 0 && design.mTaps >= 1 &&
           design.mTaps <= kMaxTapsPerPhase;
}

// ---- Up-sampler

bool PolyphaseInterpolator::Prepare(const PolyphaseDesign& design) {
    if (!FiltersCanRun(design)) {
        return false;
    }
    mFactor = design.mFactor;
    mLength = design.mLength;
    mTaps = design.mTaps;
    // Each output sums just one of the L phases, so the result is scaled up by L.
    mGain = static_cast<double>(design.mFactor);
    CopyCoefficients(design, mCoefficients);
    for (std::uint32_t k = 0; k < kMaxTapsPerPhase; ++k) {
        for (int step = 0; step < kStepsPerFrame; ++step) {
            // Step 0 reads phase 3 and step 3 reads phase 0, stored twice for left and right.
            // Other factors get zeros, since Process gives only factor 4 to a kernel.
            const double c = mFactor == 4 ? mCoefficients[k][3 - step] : 0.0;
            mKernelCoefficients[k][2 * step] = c;
            mKernelCoefficients[k][2 * step + 1] = c;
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

void PolyphaseInterpolator::Process(const double* input, OversampledFrame* out, int frames,
                                    const ProcessKernels& kernels) {
    if (mFactor == 4) {
        kernels.mInterpolate(&mKernelCoefficients[0][0], mTaps, mGain, &mHistory[0][0], mPosition, input, out,
                             frames);
    } else {
        ProcessAnyFactor(input, out, frames);
    }
}

void PolyphaseInterpolator::ProcessAnyFactor(const double* input, OversampledFrame* out, int frames) {
    assert(mFactor >= 1 && mFactor <= kMaxPhases);
    for (int f = 0; f < frames; ++f) {
        mPosition = PreviousPosition(mPosition);
        for (int c = 0; c < 2; ++c) {
            mHistory[mPosition][c] = input[2 * f + c];
            // The second copy, 136 entries higher, lets the tap loop read mPosition + k without
            // wrapping: the highest index is 135 + 127 = 262, inside the 272 entries.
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
            for (int step = 0; step < kStepsPerFrame; ++step) {
                out[f].mSamples[2 * step + c] = phases[read] * mGain;
                // Counts down and wraps: factor 2 reads phases 1, 0, 1, 0, and factor 1 repeats
                // phase 0 for all four steps.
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
    // Ring entries are 2 * factor values wide, so after a change of factor the old contents would
    // be read at the wrong offsets. The test must come before mFactor is overwritten.
    if (design.mFactor != mFactor) {
        Reset();
    }
    mFactor = design.mFactor;
    mLength = design.mLength;
    mTaps = design.mTaps;
    CopyCoefficients(design, mCoefficients);
    for (std::uint32_t k = 0; k < kMaxTapsPerPhase; ++k) {
        for (int step = 0; step < kStepsPerFrame; ++step) {
            const double c = mFactor == 4 ? mCoefficients[k][step] : 0.0;
            mKernelCoefficients[k][2 * step] = c;
            mKernelCoefficients[k][2 * step + 1] = c;
        }
    }
    return true;
}

void PolyphaseDecimator::Reset() {
    for (auto& entry : mHistory) {
        std::fill(std::begin(entry), std::end(entry), 0.0);
    }
    mPosition = 0;
}

void PolyphaseDecimator::Process(const OversampledFrame* in, double* out, int frames,
                                 const ProcessKernels& kernels) {
    if (mFactor == 4) {
        kernels.mDecimate(&mKernelCoefficients[0][0], mTaps, &mHistory[0][0], mPosition, in, out, frames);
    } else {
        ProcessAnyFactor(in, out, frames);
    }
}

void PolyphaseDecimator::ProcessAnyFactor(const OversampledFrame* in, double* out, int frames) {
    assert(mFactor >= 1 && kStepsPerFrame % mFactor == 0);
    // Entries of mFactor pairs laid end to end: entry e starts at e * stride.
    const std::uint32_t stride = 2 * mFactor;
    double* ring = &mHistory[0][0];
    for (int f = 0; f < frames; ++f) {
        double total[2] = {0.0, 0.0};
        // Factor 2 takes two rounds per frame, steps 0 and 1, then steps 2 and 3, and both add to
        // the same output; factor 1 takes four.
        for (std::uint32_t round = 0; round < kStepsPerFrame / mFactor; ++round) {
            mPosition = PreviousPosition(mPosition);
            double* entry = ring + mPosition * stride;
            double* mirror = ring + (mPosition + kHistoryCapacity) * stride;
            for (std::uint32_t i = 0; i < stride; ++i) {
                entry[i] = in[f].mSamples[round * stride + i];
                mirror[i] = entry[i];
            }
            for (int c = 0; c < 2; ++c) {
                double phases[kMaxPhases] = {};
                for (std::uint32_t k = 0; k < mTaps; ++k) {
                    const double* older = entry + k * stride;
                    for (std::uint32_t p = 0; p < mFactor; ++p) {
                        phases[p] += mCoefficients[k][p] * older[2 * p + c];
                    }
                }
                // Each phase is summed over its taps before it joins the total. Floating-point
                // addition rounds, so another order could change the last bits.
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
    // Held on the heap because the coefficient table alone takes 8 KiB. A factor of 3 returns
    // false and leaves the filter as it was, while 0 is limited to 1 and runs.
    const auto design = std::make_unique<PolyphaseDesign>();
    DesignPolyphase(*design, factor, cutoff, requestedLength, windowNumber, parameter);
    return d.Prepare(*design);
}

// Use the same factor as for the decimator: ChainDelay works out the latency from one factor for
// both filters.
bool DesignInterpolator(PolyphaseInterpolator& f, int factor, double cutoff, int requestedLength,
                        int windowNumber, double parameter) {
    const auto design = std::make_unique<PolyphaseDesign>();
    DesignPolyphase(*design, factor, cutoff, requestedLength, windowNumber, parameter);
    return f.Prepare(*design);
}

} // namespace cindermill::dsp
