#pragma once

#include "effect/dsp/ProcessKernels.h"

namespace cindermill::dsp {

// The one-pole band splitters of both channels: low = (1 - d) x + d low', high = x - low. The
// splitting itself runs inside the shaping stage (BandShaperBank::Process).
class BandSplitter {
public:
    // d = exp(-(crossover / oversampled rate) 2 pi) on both channels; the states are kept.
    void Prepare(double crossoverHz, double oversampledRate);
    // Both states to 0.
    void Reset();

    // The feedback coefficient d (left channel); 0 until the first Prepare, which passes
    // everything to the low band.
    double Feedback() const { return mLanes.mFeedback[0]; }
    SplitterLanes& Lanes() { return mLanes; }

private:
    SplitterLanes mLanes;
};

} // namespace cindermill::dsp
