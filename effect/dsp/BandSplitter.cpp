/*
 * Sets the coefficients and clears the memory of the one-pole split that the shaping stage runs.
 */
#include "effect/dsp/BandSplitter.h"

#include <cmath>
#include <numbers>

namespace cindermill::dsp {

void BandSplitter::Prepare(double crossoverHz, double oversampledRate) {
    const double d = std::exp(-(crossoverHz / oversampledRate) * (2.0 * std::numbers::pi));
    for (int c = 0; c < 2; ++c) {
        // Input gain and feedback add up to 1, so a constant signal settles in the low band at its
        // own level.
        mLanes.mInput[c] = 1.0 - d;
        mLanes.mFeedback[c] = d;
    }
}

void BandSplitter::Reset() {
    mLanes.mState[0] = 0.0;
    mLanes.mState[1] = 0.0;
}

} // namespace cindermill::dsp
