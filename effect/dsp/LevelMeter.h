#pragma once

#include <atomic>

namespace cindermill::dsp {

// The level of one side of the effect (its input or its output) over up to two channels, as a meter
// shows it, computed on the audio thread block by block: the peak rises at once and falls by 20 dB per
// second, the RMS level integrates the signal's power with a 300 ms time constant, and a sample above full
// scale keeps the side flagged as clipped for half a second, long enough for any reader to see it. No
// allocation and no library call while processing: the exponentials are worked out for one sample by
// Prepare, and a block of any length raises them to its length by multiplication.
class LevelMeter {
public:
    static constexpr int kChannels = 2;
    static constexpr double kPeakFallDbPerSecond = 20.0;
    static constexpr double kRmsTimeConstantSeconds = 0.3;
    static constexpr double kClipHoldSeconds = 0.5;

    // Silence at 48000 Hz.
    LevelMeter();
    // Starts from silence at the rate (a rate that is not a positive number counts as 48000).
    void Prepare(double sampleRate);
    void Reset();
    // Takes in the next frames of the channels (null channels read as silence). Non-finite samples count
    // as full-scale overs and add no power, so a meter never shows NaN.
    void Process(const double* const* channels, int channelCount, int frames);

    [[nodiscard]] double Peak(int channel) const { return mPeak[Index(channel)]; }
    [[nodiscard]] double Rms(int channel) const;
    [[nodiscard]] bool Clipped() const { return mClipHoldLeft > 0; }

private:
    static int Index(int channel) { return channel == 1 ? 1 : 0; }

    double mPeak[kChannels] = {};
    double mMeanSquare[kChannels] = {};
    long mClipHoldLeft = 0;
    // Set by Prepare from the rate: the clip hold in samples, and the factors by which the peak and the
    // distance of the mean square from a block's power shrink over one sample.
    long mClipHoldSamples = 0;
    double mFallPerSample = 1.0;
    double mKeepPerSample = 1.0;
};

// The levels the audio thread hands to the editor: a few numbers written once per block and read by the
// UI thread whenever it likes, each an atomic of its own (no lock, no allocation; a reader may see one
// block's peak beside the next block's RMS, which a meter cannot show).
class LevelPublication {
    // The audio thread must never wait for a reader.
    static_assert(std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free);

public:
    struct Side {
        float peak[LevelMeter::kChannels] = {};
        float rms[LevelMeter::kChannels] = {};
        bool clipped = false;
    };

    // Audio thread: the meters' state after a block.
    void Publish(const LevelMeter& input, const LevelMeter& output);
    // Any thread: silence (a reset, a new sample rate).
    void Clear();
    // Levels measured elsewhere (the LV2 UI hears them from the plug-in's ports; tools draw given ones).
    void Set(const Side& input, const Side& output);
    // UI thread.
    void Read(Side& input, Side& output) const;
    // The channels measured (1 for a mono layout, whose second channel is silence), 2 until told.
    void SetChannels(int channels) { mChannels.store(channels == 1 ? 1 : 2, std::memory_order_relaxed); }
    [[nodiscard]] int Channels() const { return mChannels.load(std::memory_order_relaxed); }

private:
    struct AtomicSide {
        std::atomic<float> peak[LevelMeter::kChannels] = {};
        std::atomic<float> rms[LevelMeter::kChannels] = {};
        std::atomic<bool> clipped{false};
    };
    static Side LevelsOf(const LevelMeter& meter);
    static void Store(AtomicSide& side, const Side& levels);
    static void Load(const AtomicSide& side, Side& out);

    AtomicSide mInput;
    AtomicSide mOutput;
    std::atomic<int> mChannels{LevelMeter::kChannels};
};

} // namespace cindermill::dsp
