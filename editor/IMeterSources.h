#pragma once
// What the editor's meters and transfer curve read, on the UI thread at every timer tick, without knowing
// where it comes from: the plug-in in the same process, the values an LV2 host sends the UI, or a fixed
// reading in tests and the snapshot tool.

namespace cindermill {

// The levels of one channel, as linear amplitudes (1 is 0 dBFS): the peak with its fall (instant rise,
// then a fall of the source's own), and the RMS level with its integration.
struct IChannelLevel {
    float peak = 0.0f;
    float rms = 0.0f;
};

// The input and output levels of up to two channels, and whether a sample of each side has gone above
// full scale lately (the meters hold their clip lights from there until the user clears them).
struct ILevelReading {
    static constexpr int kMaxChannels = 2;
    int channels = kMaxChannels;
    IChannelLevel input[kMaxChannels];
    IChannelLevel output[kMaxChannels];
    bool inputClipped = false;
    bool outputClipped = false;
};

class ILevelSource {
public:
    virtual ~ILevelSource() = default;
    // The levels now. Cheap, never waits; may be read by several controls in one tick.
    virtual void ReadLevels(ILevelReading& reading) = 0;
};

// The shape the saturation gives a signal at the current settings: the output for inputs from -1 to 1
// (full scale at the effect's input, so the input gain is part of the shape) at kPoints evenly spaced
// points.
struct ICurveShape {
    static constexpr int kPoints = 129;
    float output[kPoints] = {};

    bool operator==(const ICurveShape&) const = default;
};

class ICurveSource {
public:
    virtual ~ICurveSource() = default;
    // The shape at the settings now (they may have changed through automation since the last tick).
    virtual void ReadCurve(ICurveShape& shape) = 0;
};

} // namespace cindermill
