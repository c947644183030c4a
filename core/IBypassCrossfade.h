#pragma once

#include <cmath>

namespace cindermill {

// The host bypass's crossfade: a linear blend from the effect's output to the dry signal delayed by the
// latency, or back, over a fixed time. The two are strongly correlated (one is the other processed), so a
// linear blend keeps their level where an equal-power one would lift it by up to 3 dB. The weight moves
// one step per sample toward its target; switching back before the end turns it around where it is. A
// switch off can be held back: the weight then stays where it is for a number of samples first.
class IBypassCrossfade {
public:
    static constexpr double kSeconds = 0.01;

    void SetTarget(bool bypassed) {
        mTarget = bypassed;
        mHold = bypassed ? 0 : mHold;
    }
    // Keeps the weight where it is for the next samples while the target is "not bypassed".
    void Hold(int samples) { mHold = samples > 0 ? samples : 0; }
    [[nodiscard]] bool Target() const { return mTarget; }
    // Goes to the target at once.
    void Settle() { mPosition = mTarget ? mLength : 0; }
    // Whether the weight is at its target (only one of the two signals is heard).
    [[nodiscard]] bool Settled() const { return mPosition == (mTarget ? mLength : 0); }

    // kSeconds at sampleRate (at least one sample); the weight stays where it is.
    void SetSampleRate(double sampleRate) {
        const double samples = std::isfinite(sampleRate) ? std::round(kSeconds * sampleRate) : 1.0;
        const int length = samples >= 1.0 ? (samples < 1e6 ? static_cast<int>(samples) : 1000000) : 1;
        mPosition = static_cast<int>(static_cast<long long>(mPosition) * length / mLength);
        mLength = length;
    }

    // Weight of the dry signal for the next sample: exactly 0 or 1 once settled.
    double Next() {
        if (mHold > 0 && !mTarget) {
            --mHold;
            return static_cast<double>(mPosition) / static_cast<double>(mLength);
        }
        mPosition += mTarget ? (mPosition < mLength ? 1 : 0) : (mPosition > 0 ? -1 : 0);
        return static_cast<double>(mPosition) / static_cast<double>(mLength);
    }

private:
    bool mTarget = false;
    int mLength = 441;
    int mPosition = 0;
    int mHold = 0;
};

} // namespace cindermill
