#pragma once
// Reads an audio file (WAV, FLAC, AIFF; any channel count and rate libsndfile reports) frame by
// frame as a source for the renderer, and notices a file that holds fewer frames than its header claims.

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
    /// container than WAV, FLAC or AIFF, or empty of channels. allowTruncated: a file that ends before
    /// the frames its header claims delivers what it holds instead of failing. regularOnly: anything
    /// but a regular file (a FIFO, a device) is refused, and opening never waits for a writer.
    bool Open(const std::string& path, bool allowTruncated, std::string& error, bool regularOnly = false);

    [[nodiscard]] int Channels() const override { return mChannels; }
    [[nodiscard]] double SampleRate() const override { return mSampleRate; }
    /// The frames the file holds; for a truncated file read as it comes (FLAC, a FIFO), what it
    /// claims until the end is found.
    [[nodiscard]] int64_t Frames() const override { return mFrames; }
    int64_t Read(double* interleaved, int64_t frames, std::string& error) override;
    [[nodiscard]] std::string Describe() const override { return mPath; }

    [[nodiscard]] AudioFileFormat Format() const { return mFormat; }
    /// The frames the header claims (WAV and AIFF headers of regular files; otherwise Frames()).
    [[nodiscard]] int64_t ClaimedFrames() const { return mClaimedFrames; }
    /// The file ended before the frames its header claims (known at Open for WAV and AIFF files, at the
    /// end of reading otherwise).
    [[nodiscard]] bool Truncated() const { return mFrames < mClaimedFrames; }

private:
    void Close() noexcept;

    sf_private_tag* mFile = nullptr;
    int mDescriptor = -1;
    std::string mPath;
    AudioFileFormat mFormat;
    int mChannels = 0;
    double mSampleRate = 0.0;
    int64_t mFrames = 0;
    int64_t mClaimedFrames = 0;
    int64_t mFramesRead = 0;
    bool mAllowTruncated = false;
};

/// The frame count the header of a WAV or AIFF file at path claims (the data chunk's size over the
/// frame size, or the COMM chunk's count); -1 when it cannot be told (also for anything but a regular
/// file, which is not waited for).
[[nodiscard]] int64_t HeaderFrameCount(const std::string& path);

} // namespace cindermill::render
