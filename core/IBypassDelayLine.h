#pragma once

#include <vector>

namespace cindermill {

// Delays every channel by a fixed number of samples while the plug-in is bypassed, so that a bypassed
// plug-in keeps the latency it reports. One ring of D samples per input channel; the ring is zero at
// creation and after every resize, and keeps its contents between runs.
class IBypassDelayLine {
public:
    IBypassDelayLine(int inputs, int outputs, int delay);

    // Resizes every ring to delay samples (negative counts as 0), zeroes it and rewinds the write position.
    // Allocates beyond the room Reserve made: otherwise call it only while setting up.
    void SetDelay(int delay);
    // Makes room for a delay of up to maxDelay samples, so that SetDelay within it allocates nothing.
    void Reserve(int maxDelay);
    // Zeroes every ring and rewinds the write position, keeping the delay. Allocates nothing.
    void Clear();

    // Writes to each output j the input of j delayed by D samples, for every j below both channel counts.
    // Each input sample is taken before its output sample is written, so inputs[j] may equal outputs[j].
    // A null buffer pointer skips its channel. Allocates nothing.
    void Run(double* const* inputs, double* const* outputs, int frames);

    [[nodiscard]] int Delay() const { return mDelay; }
    [[nodiscard]] int Inputs() const { return mInputs; }
    [[nodiscard]] int Outputs() const { return mOutputs; }
    [[nodiscard]] int WritePosition() const { return mWritePosition; }

private:
    int mInputs = 0;
    int mOutputs = 0;
    int mDelay = 0;
    int mWritePosition = 0;
    std::vector<double> mRing; // channel j occupies [j * D, (j + 1) * D)
};

} // namespace cindermill
