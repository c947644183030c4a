#pragma once
// Where the tool's input audio comes from: an audio file or the signal generator. Audio is handed
// out as interleaved 64-bit frames.

#include <cstdint>
#include <string>

namespace cindermill::hostkit {

class AudioSource {
public:
    AudioSource() = default;
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;
    virtual ~AudioSource() = default;

    /// Number of interleaved channels of every frame.
    [[nodiscard]] virtual int Channels() const = 0;
    /// Frames per second.
    [[nodiscard]] virtual double SampleRate() const = 0;
    /// Total number of frames the source delivers.
    [[nodiscard]] virtual int64_t Frames() const = 0;
    /// Fills interleaved with up to frames frames and returns how many it delivered (fewer only at
    /// the end), or -1 with a reason in error when reading fails.
    virtual int64_t Read(double* interleaved, int64_t frames, std::string& error) = 0;
    /// A short description for messages ("input.wav", "generated sine").
    [[nodiscard]] virtual std::string Describe() const = 0;
};

} // namespace cindermill::hostkit
