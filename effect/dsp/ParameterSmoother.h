#pragma once

#include <cmath>

namespace cindermill::dsp {

// Takes a control value (a linear gain, an amount) to a new target along a straight line over a fixed
// time, so that a jump of a setting is heard as a short ramp rather than as a step. Straight in the value
// itself, not in decibels: a gain that rises steps most at its start, where it is small, so a rise of
// 48 dB over kSeconds adds less to a sample step than the signal itself makes at the new level (for any
// signal above about 16 Hz). A new target during a ramp starts a new ramp from where the value is, so a
// host's line of points is followed. The ramp ends exactly on the target, so a settled value is the one
// set, bit for bit. Allocation-free and trivially copyable.
class ParameterSmoother {
public:
    // Length of a ramp, in seconds.
    static constexpr double kSeconds = 0.01;

    // Ramp length in samples at a sample rate: kSeconds, at least one sample.
    static int LengthFor(double sampleRate) {
        const double samples = std::isfinite(sampleRate) ? std::round(kSeconds * sampleRate) : 1.0;
        return samples >= 1.0 ? (samples < 1e6 ? static_cast<int>(samples) : 1000000) : 1;
    }

    // Sets the ramp length for a sample rate; a ramp under way ends on its target at the new rate's pace.
    void SetSampleRate(double sampleRate) {
        mLength = LengthFor(sampleRate);
        if (mRemaining > 0) {
            mRemaining = mRemaining < mLength ? mRemaining : mLength;
            mStep = (mTarget - mValue) / mRemaining;
        }
    }

    // The value becomes target at once (nothing was heard yet, or a crossfade masks the change).
    void Jump(double target) {
        mValue = target;
        mTarget = target;
        mRemaining = 0;
        mStep = 0.0;
    }
    // A ramp from the present value to target; the same target again changes nothing.
    void SetTarget(double target) {
        if (target == mTarget) {
            return;
        }
        mTarget = target;
        mRemaining = mLength;
        mStep = (target - mValue) / mLength;
    }
    // Ends a ramp on its target at once.
    void Settle() { Jump(mTarget); }

    [[nodiscard]] bool Ramping() const { return mRemaining > 0; }
    // The value of the last sample (the target once settled).
    [[nodiscard]] double Value() const { return mValue; }
    [[nodiscard]] double Target() const { return mTarget; }

    // The value for the next sample; exactly the target on the ramp's last sample and after it.
    double Next() {
        if (mRemaining > 0) {
            --mRemaining;
            mValue = mRemaining == 0 ? mTarget : mValue + mStep;
        }
        return mValue;
    }
    // Samples until the ramp's next multiple of `steps` samples before its end (at least 1, at most
    // steps), so that a value held in steps changes at the same samples however the blocks are cut.
    [[nodiscard]] int SamplesToNextStep(int steps) const {
        const int rest = mRemaining % steps;
        return rest == 0 ? steps : rest;
    }
    // The value the ramp reaches `samples` samples on (the target from its end on), without moving.
    [[nodiscard]] double ValueAfter(int samples) const {
        const int left = mRemaining - samples;
        return left <= 0 ? mTarget : mTarget - mStep * left;
    }
    // Moves the ramp on by samples (at least 0) and returns the value reached.
    double Advance(int samples) {
        if (mRemaining > 0 && samples > 0) {
            if (samples >= mRemaining) {
                Settle();
            } else {
                mRemaining -= samples;
                mValue = mTarget - mStep * mRemaining;
            }
        }
        return mValue;
    }

private:
    double mValue = 0.0;
    double mTarget = 0.0;
    double mStep = 0.0;
    int mRemaining = 0;
    int mLength = 441;
};

} // namespace cindermill::dsp
