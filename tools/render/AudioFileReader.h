#pragma once
// Reads an audio file (WAV, FLAC, AIFF; any channel count and rate libsndfile reports) frame by
// frame as a source for the renderer.

#include "tools/hostkit/AudioSource.h"
#include "tools/render/AudioFileFormat.h"

#include <string>

struct sf_private_tag;

namespace cindermill::render {

class AudioFileReader final : public hostkit::AudioSource {
public:
    AudioFileReader() = default;
    ~AudioFileReader() override;

    /// Opens path; false with a reason when the file is missing, unreadable, not audio, of another
    /// container than WAV, FLAC or AIFF, or empty of channels.
    bool Open(const std::string& path, std::string& error);

    [[nodiscard]] int Channels() const override { return mChannels; }
    [[nodiscard]] double SampleRate() const override { return mSampleRate; }
    [[nodiscard]] int64_t Frames() const override { return mFrames; }
    int64_t Read(double* interleaved, int64_t frames, std::string& error) override;
    [[nodiscard]] std::string Describe() const override { return mPath; }

    [[nodiscard]] AudioFileFormat Format() const { return mFormat; }

private:
    void Close() noexcept;

    sf_private_tag* mFile = nullptr;
    std::string mPath;
    AudioFileFormat mFormat;
    int mChannels = 0;
    double mSampleRate = 0.0;
    int64_t mFrames = 0;
    int64_t mFramesRead = 0;
};

} // namespace cindermill::render
