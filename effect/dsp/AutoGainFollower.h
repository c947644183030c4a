#pragma once

#include <cmath>

namespace cindermill::dsp {

// The gain that brings a processed signal to the level of the signal it was made from. Both signals'
// powers are followed by the same exponential average (time constant kSeconds), and the gain is the
// square root of their ratio. Because the two averages weigh the same samples alike, the ratio follows
// the processing's effect on the level, not the music's own loudness: a drum hit raises both powers
// together and hardly moves the gain, a quiet passage lowers both, and in silence both decay by the
// same factor, so the gain holds. Started from nothing, the ratio is right from the first chunk of
// signal (a weighted average over what was heard so far), so there is no slow climb. The gain moves
// within one chunk by a straight line to its new value, and stays within kMinGain .. kMaxGain.
// Allocation-free and trivially copyable.
class AutoGainFollower {
public:
    static constexpr double kSeconds = 3.0;
    static constexpr int kMaxChunk = 64;
    // +-60 dB: beyond the reach of In Gain and the heaviest saturation together (mode B at 100 % lifts
    // a signal driven 12 dB hotter by almost 30 dB), so the gain is only ever limited for signals far
    // below anything heard.
    static constexpr double kMaxGain = 1000.0;
    static constexpr double kMinGain = 1.0 / kMaxGain;

    // The averages' decay over 1 to kMaxChunk samples at a sample rate.
    void SetSampleRate(double sampleRate) {
        const double samples = std::isfinite(sampleRate) && sampleRate > 0.0 ? kSeconds * sampleRate : 1.0;
        for (int n = 0; n <= kMaxChunk; ++n) {
            mDecay[n] = std::exp(-static_cast<double>(n) / samples);
        }
    }
    // Forgets what was heard: the next chunk of signal sets the gain.
    void Restart() {
        mPowerIn = 0.0;
        mPowerOut = 0.0;
        mFresh = true;
    }

    // One chunk of frames (1 to kMaxChunk): the sums of the squared samples of the input and of the
    // processed signal. from and to receive the gains for the frame before the chunk's first and for its
    // last; the chunk moves between them by a straight line. The first estimate after a restart applies
    // to the whole chunk at once (from equals to) rather than sliding from the gain held before.
    void Update(double sumIn, double sumOut, int frames, double& from, double& to) {
        const int n = frames < 0 ? 0 : (frames > kMaxChunk ? kMaxChunk : frames);
        const double decay = mDecay[n];
        mPowerIn = mPowerIn * decay + sumIn;
        mPowerOut = mPowerOut * decay + sumOut;
        from = mGain;
        // Nothing to go by (silence, or a processed signal that is silent): the gain holds.
        if (mPowerIn > kFloor && mPowerOut > kFloor) {
            double gain = std::sqrt(mPowerIn / mPowerOut);
            gain = gain < kMinGain ? kMinGain : (gain > kMaxGain ? kMaxGain : gain);
            if (mFresh) {
                from = gain;
                mFresh = false;
            }
            mGain = gain;
        }
        to = mGain;
    }
    [[nodiscard]] double Gain() const { return mGain; }

private:
    // Below this, a sum of squares over the averaging time is silence (about -150 dBFS).
    static constexpr double kFloor = 1e-15;

    double mDecay[kMaxChunk + 1] = {};
    double mPowerIn = 0.0;
    double mPowerOut = 0.0;
    double mGain = 1.0;
    bool mFresh = true;
};

} // namespace cindermill::dsp
