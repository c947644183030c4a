#include "effect/dsp/PolyphaseFilters.h"

#include "effect/dsp/FirDesign.h"

#include <algorithm>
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

// Designs the prototype and writes it tap-major into `table`; returns N.
std::uint32_t DesignTable(double (&table)[kMaxTapsPerPhase][kMaxPhases], std::uint32_t factor, double cutoff,
                          int requestedLength, int windowNumber, double parameter) {
    const std::uint32_t length = DesignedLength(static_cast<int>(factor), requestedLength);
    assert(length % factor == 0 && length / factor <= kMaxTapsPerPhase);
    std::vector<double> prototype(static_cast<std::size_t>(kMaxPrototypeLength) + 8, 0.0);
    DesignLowpassFir(prototype.data(), static_cast<int>(length), windowNumber, LimitCutoff(cutoff),
                     parameter);
    for (auto& row : table) {
        std::fill(std::begin(row), std::end(row), 0.0);
    }
    for (std::uint32_t i = 0; i < length; ++i) {
        table[i / factor][i % factor] = prototype[i];
    }
    return length;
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

void DesignDecimator(PolyphaseDecimator& d, int factor, double cutoff, int requestedLength, int windowNumber,
                     double parameter) {
    d.mFactor = LimitFactor(factor);
    d.mPhaseCounter = 0;
    d.mLength = DesignTable(d.mCoefficients, d.mFactor, cutoff, requestedLength, windowNumber, parameter);
    d.mTaps = d.mLength / d.mFactor;
    d.mAccumulator = 0.0;
}

void DesignInterpolator(PolyphaseInterpolator& f, int factor, double cutoff, int requestedLength,
                        int windowNumber, double parameter) {
    f.mFactor = LimitFactor(factor);
    f.mReadIndex = f.mFactor - 1;
    f.mGain = static_cast<double>(f.mFactor);
    f.mLength = DesignTable(f.mCoefficients, f.mFactor, cutoff, requestedLength, windowNumber, parameter);
    f.mTaps = f.mLength / f.mFactor;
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

} // namespace cindermill::dsp
