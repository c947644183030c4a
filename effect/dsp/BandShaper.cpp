#include "effect/dsp/BandShaper.h"

namespace cindermill::dsp {

void SelectCurve(BandShaper& shaper, int curveNumber) {
    shaper.mCurveFactor = 1.0;
    if (curveNumber < 0 || curveNumber >= kCurveCount) {
        return;
    }
    shaper.mCurve = kCurves[curveNumber];
    shaper.mCurveFactor = kCurveFactors[curveNumber];
}

void SelectCurve(BandShaperLanes& lanes, int curveNumber) {
    const bool known = curveNumber >= 0 && curveNumber < kCurveCount;
    if (known) {
        lanes.mCurveNumber = curveNumber;
    }
    for (double& factor : lanes.mCurveFactor) {
        factor = known ? kCurveFactors[curveNumber] : 1.0;
    }
}

BandShaper BandShaperLanes::Lane(int lane) const {
    BandShaper shaper;
    shaper.mAttack = mAttack[lane];
    shaper.mRelease = mRelease[lane];
    shaper.mPreviousMagnitude = mPreviousMagnitude[lane];
    shaper.mEnvelope = mEnvelope[lane];
    shaper.mFloor = mFloor[lane];
    shaper.mCurve = kCurves[mCurveNumber];
    shaper.mCurveFactor = mCurveFactor[lane];
    return shaper;
}

} // namespace cindermill::dsp
