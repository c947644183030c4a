#include "effect/dsp/PolyphaseFilters.h"

#include "effect/dsp/FirDesign.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace cindermill::dsp {

namespace {

std::uint32_t LimitFactor(int factor) {
    return static_cast<std::uint32_t>(std::clamp(factor, 1, static_cast<int>(kMaxPhases)));
}

double LimitCutoff(double cutoff) {
    if (cutoff < 0.0) {
        return 0.0;
    }
    return cutoff > 0.5 ? 0.5 : cutoff;
}

std::uint32_t PreviousPosition(std::uint32_t position) {
    return position == 0 ? kMaxTapsPerPhase - 1 : position - 1;
}

// Phase outputs of the interpolator for a fixed number of phases; the inner loop over the
// phases is a fixed-width vector operation.
template <std::uint32_t L>
void InterpolateFixed(PolyphaseInterpolator& f) {
    double acc[L] = {};
    const double* history = &f.mHistory[f.mHistoryPosition];
    for (std::uint32_t k = 0; k < f.mTaps; ++k) {
        const double s = history[k];
        const double* c = f.mCoefficients[k];
        for (std::uint32_t p = 0; p < L; ++p) {
            acc[p] += c[p] * s;
        }
    }
    for (std::uint32_t p = 0; p < L; ++p) {
        f.mPhaseOutputs[p] = acc[p];
    }
}

void InterpolateAnyFactor(PolyphaseInterpolator& f) {
    double acc[kMaxPhases] = {};
    const double* history = &f.mHistory[f.mHistoryPosition];
    for (std::uint32_t k = 0; k < f.mTaps; ++k) {
        for (std::uint32_t p = 0; p < f.mFactor; ++p) {
            acc[p] += f.mCoefficients[k][p] * history[k];
        }
    }
    for (std::uint32_t p = 0; p < f.mFactor; ++p) {
        f.mPhaseOutputs[p] = acc[p];
    }
}

template <std::uint32_t L>
void DecimateFixed(PolyphaseDecimator& d, const double* samples, std::uint32_t count) {
    for (std::uint32_t j = 0; j < count; j += L) {
        double* newest = d.mHistory[d.mHistoryPosition];
        double* mirror = d.mHistory[d.mHistoryPosition + kMaxTapsPerPhase];
        for (std::uint32_t p = 0; p < L; ++p) {
            newest[p] = samples[j + p];
            mirror[p] = samples[j + p];
        }
        double acc[L] = {};
        for (std::uint32_t k = 0; k < d.mTaps; ++k) {
            const double* c = d.mCoefficients[k];
            const double* s = d.mHistory[d.mHistoryPosition + k];
            for (std::uint32_t p = 0; p < L; ++p) {
                acc[p] += c[p] * s[p];
            }
        }
        for (std::uint32_t p = 0; p < L; ++p) {
            d.mAccumulator += acc[p];
        }
        d.mHistoryPosition = PreviousPosition(d.mHistoryPosition);
    }
}

void DecimateAnyFactor(PolyphaseDecimator& d, const double* samples, std::uint32_t count) {
    const std::uint32_t factor = d.mFactor;
    for (std::uint32_t j = 0; j < count; j += factor) {
        for (std::uint32_t p = 0; p < factor; ++p) {
            d.mHistory[d.mHistoryPosition][p] = samples[j + p];
            d.mHistory[d.mHistoryPosition + kMaxTapsPerPhase][p] = samples[j + p];
        }
        double acc[kMaxPhases] = {};
        for (std::uint32_t k = 0; k < d.mTaps; ++k) {
            for (std::uint32_t p = 0; p < factor; ++p) {
                acc[p] += d.mCoefficients[k][p] * d.mHistory[d.mHistoryPosition + k][p];
            }
        }
        for (std::uint32_t p = 0; p < factor; ++p) {
            d.mAccumulator += acc[p];
        }
        d.mHistoryPosition = PreviousPosition(d.mHistoryPosition);
    }
}

// Two lanes of doubles. Each lane keeps its own sum in the order written, so the results are the same
// as the scalar evaluation, two phases per instruction.
using Lanes2 = double __attribute__((vector_size(16)));

Lanes2 Load2(const double* p) {
    Lanes2 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void Store2(double* p, Lanes2 v) {
    std::memcpy(p, &v, sizeof v);
}

// Four phases of two channels; the sums are kept in locals so that they stay in registers.
void InterpolatePairOfFour(PolyphaseInterpolator& a, PolyphaseInterpolator& b) {
    Lanes2 a01 = {}, a23 = {}, b01 = {}, b23 = {};
    const double* historyA = &a.mHistory[a.mHistoryPosition];
    const double* historyB = &b.mHistory[b.mHistoryPosition];
    for (std::uint32_t k = 0; k < a.mTaps; ++k) {
        const Lanes2 sA = {historyA[k], historyA[k]};
        const Lanes2 sB = {historyB[k], historyB[k]};
        const double* cA = a.mCoefficients[k];
        const double* cB = b.mCoefficients[k];
        a01 += Load2(cA) * sA;
        a23 += Load2(cA + 2) * sA;
        b01 += Load2(cB) * sB;
        b23 += Load2(cB + 2) * sB;
    }
    Store2(a.mPhaseOutputs, a01);
    Store2(a.mPhaseOutputs + 2, a23);
    Store2(b.mPhaseOutputs, b01);
    Store2(b.mPhaseOutputs + 2, b23);
}

void WriteHistory(PolyphaseInterpolator& f, double x) {
    f.mHistory[f.mHistoryPosition] = x;
    f.mHistory[f.mHistoryPosition + kMaxTapsPerPhase] = x;
}

void FinishPush(PolyphaseInterpolator& f) {
    f.mReadIndex = f.mFactor - 1;
    f.mHistoryPosition = PreviousPosition(f.mHistoryPosition);
}

void DecimatePairOfFour(PolyphaseDecimator& a, PolyphaseDecimator& b, const double* samplesA,
                        const double* samplesB, std::uint32_t count) {
    for (std::uint32_t j = 0; j < count; j += 4) {
        for (std::uint32_t p = 0; p < 4; ++p) {
            a.mHistory[a.mHistoryPosition][p] = samplesA[j + p];
            a.mHistory[a.mHistoryPosition + kMaxTapsPerPhase][p] = samplesA[j + p];
            b.mHistory[b.mHistoryPosition][p] = samplesB[j + p];
            b.mHistory[b.mHistoryPosition + kMaxTapsPerPhase][p] = samplesB[j + p];
        }
        Lanes2 a01 = {}, a23 = {}, b01 = {}, b23 = {};
        for (std::uint32_t k = 0; k < a.mTaps; ++k) {
            const double* cA = a.mCoefficients[k];
            const double* cB = b.mCoefficients[k];
            const double* sA = a.mHistory[a.mHistoryPosition + k];
            const double* sB = b.mHistory[b.mHistoryPosition + k];
            a01 += Load2(cA) * Load2(sA);
            a23 += Load2(cA + 2) * Load2(sA + 2);
            b01 += Load2(cB) * Load2(sB);
            b23 += Load2(cB + 2) * Load2(sB + 2);
        }
        a.mAccumulator = (((a.mAccumulator + a01[0]) + a01[1]) + a23[0]) + a23[1];
        b.mAccumulator = (((b.mAccumulator + b01[0]) + b01[1]) + b23[0]) + b23[1];
        a.mHistoryPosition = PreviousPosition(a.mHistoryPosition);
        b.mHistoryPosition = PreviousPosition(b.mHistoryPosition);
    }
}

} // namespace

std::uint32_t DesignedLength(int factor, int requestedLength) {
    const std::uint32_t phases = LimitFactor(factor);
    const int capacity = std::min(kMaxPrototypeLength, static_cast<int>(phases * kMaxTapsPerPhase));
    auto length = static_cast<std::uint32_t>(std::clamp(requestedLength, kMinPrototypeLength, capacity));
    while (length % phases != 0) {
        ++length;
    }
    return length;
}

void DesignPolyphase(PolyphaseDesign& design, int factor, double cutoff, int requestedLength,
                     int windowNumber, double parameter) {
    const std::uint32_t phases = LimitFactor(factor);
    const std::uint32_t length = DesignedLength(factor, requestedLength);
    assert(length % phases == 0 && length / phases <= kMaxTapsPerPhase);
    std::vector<double> prototype(length, 0.0);
    DesignLowpassFir(prototype.data(), static_cast<int>(length), windowNumber, LimitCutoff(cutoff),
                     parameter);
    for (auto& row : design.mCoefficients) {
        std::fill(std::begin(row), std::end(row), 0.0);
    }
    for (std::uint32_t i = 0; i < length; ++i) {
        design.mCoefficients[i / phases][i % phases] = prototype[i];
    }
    design.mFactor = phases;
    design.mLength = length;
    design.mTaps = length / phases;
}

void InstallDesign(PolyphaseDecimator& d, const PolyphaseDesign& design) {
    d.mFactor = design.mFactor;
    d.mPhaseCounter = 0;
    d.mLength = design.mLength;
    d.mTaps = design.mTaps;
    std::copy(&design.mCoefficients[0][0], &design.mCoefficients[0][0] + kMaxTapsPerPhase * kMaxPhases,
              &d.mCoefficients[0][0]);
    d.mAccumulator = 0.0;
}

void InstallDesign(PolyphaseInterpolator& f, const PolyphaseDesign& design) {
    f.mFactor = design.mFactor;
    f.mReadIndex = design.mFactor - 1;
    f.mGain = static_cast<double>(design.mFactor);
    f.mLength = design.mLength;
    f.mTaps = design.mTaps;
    std::copy(&design.mCoefficients[0][0], &design.mCoefficients[0][0] + kMaxTapsPerPhase * kMaxPhases,
              &f.mCoefficients[0][0]);
}

void DesignDecimator(PolyphaseDecimator& d, int factor, double cutoff, int requestedLength, int windowNumber,
                     double parameter) {
    const auto design = std::make_unique<PolyphaseDesign>();
    DesignPolyphase(*design, factor, cutoff, requestedLength, windowNumber, parameter);
    InstallDesign(d, *design);
}

void DesignInterpolator(PolyphaseInterpolator& f, int factor, double cutoff, int requestedLength,
                        int windowNumber, double parameter) {
    const auto design = std::make_unique<PolyphaseDesign>();
    DesignPolyphase(*design, factor, cutoff, requestedLength, windowNumber, parameter);
    InstallDesign(f, *design);
}

void InterpolatorPush(PolyphaseInterpolator& f, double x) {
    assert(f.mFactor >= 1 && f.mFactor <= kMaxPhases && f.mTaps <= kMaxTapsPerPhase);
    f.mHistory[f.mHistoryPosition] = x;
    f.mHistory[f.mHistoryPosition + kMaxTapsPerPhase] = x;
    switch (f.mFactor) {
    case 2:
        InterpolateFixed<2>(f);
        break;
    case 4:
        InterpolateFixed<4>(f);
        break;
    case 8:
        InterpolateFixed<8>(f);
        break;
    default:
        InterpolateAnyFactor(f);
        break;
    }
    f.mReadIndex = f.mFactor - 1;
    f.mHistoryPosition = PreviousPosition(f.mHistoryPosition);
}

void DecimatorPush(PolyphaseDecimator& d, const double* samples, std::uint32_t count) {
    assert(d.mFactor >= 1 && d.mFactor <= kMaxPhases && d.mTaps <= kMaxTapsPerPhase);
    assert(count % d.mFactor == 0);
    switch (d.mFactor) {
    case 2:
        DecimateFixed<2>(d, samples, count);
        break;
    case 4:
        DecimateFixed<4>(d, samples, count);
        break;
    case 8:
        DecimateFixed<8>(d, samples, count);
        break;
    default:
        DecimateAnyFactor(d, samples, count);
        break;
    }
    d.mPhaseCounter = 0;
}

void InterpolatorPushPair(PolyphaseInterpolator& left, PolyphaseInterpolator& right, double xLeft,
                          double xRight) {
    if (left.mFactor != 4 || right.mFactor != 4 || left.mTaps != right.mTaps) {
        InterpolatorPush(left, xLeft);
        InterpolatorPush(right, xRight);
        return;
    }
    assert(left.mTaps <= kMaxTapsPerPhase);
    WriteHistory(left, xLeft);
    WriteHistory(right, xRight);
    InterpolatePairOfFour(left, right);
    FinishPush(left);
    FinishPush(right);
}

void DecimatorPushPair(PolyphaseDecimator& left, PolyphaseDecimator& right, const double* samplesLeft,
                       const double* samplesRight, std::uint32_t count) {
    if (left.mFactor != 4 || right.mFactor != 4 || left.mTaps != right.mTaps) {
        DecimatorPush(left, samplesLeft, count);
        DecimatorPush(right, samplesRight, count);
        return;
    }
    assert(left.mTaps <= kMaxTapsPerPhase && count % 4 == 0);
    DecimatePairOfFour(left, right, samplesLeft, samplesRight, count);
    left.mPhaseCounter = 0;
    right.mPhaseCounter = 0;
}

} // namespace cindermill::dsp
