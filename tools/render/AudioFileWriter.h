#pragma once
// Writes audio into a file of a chosen format through a PendingFile: nothing appears under the target's
// name until Commit (or CommitTogether). A target that cannot seek back (a FIFO, a pipe on standard
// output) is written as a stream: FLAC as libsndfile streams it, WAV with a header written first for the
// announced number of frames; AIFF needs a seekable target.

#include "tools/hostkit/PendingFile.h"
#include "tools/render/AudioFileFormat.h"

#include <cstdint>
#include <string>

struct sf_private_tag;

namespace cindermill::render {

class AudioFileWriter {
public:
    AudioFileWriter() = default;
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;
    /// Discards an uncommitted file.
    ~AudioFileWriter();

    /// Opens the target (see PendingFile); false with a reason when the folder is missing or not
    /// writable, the format cannot be written or the target cannot take it. frames: how many frames
    /// will be written (the header of a streamed WAV file). Integer encodings clip at full scale
    /// rather than wrap around. regularOnly: see PendingFile::Create.
    bool Open(const std::string& path, const AudioFileFormat& format, int channels, double sampleRate,
              int64_t frames, std::string& error, bool regularOnly = false);
    /// Appends interleaved frames.
    bool Write(const double* interleaved, int64_t frames, std::string& error);
    /// Completes the audio (headers, trailing data), so that only the commit of the file remains.
    bool Finish(std::string& error);
    /// Finish, then give the file its name.
    bool Commit(std::string& error);
    /// Drops the file; the target stays as it was.
    void Discard() noexcept;

    [[nodiscard]] hostkit::PendingFile& File() { return mFile; }

private:
    void CloseAudio() noexcept;

    hostkit::PendingFile mFile;
    sf_private_tag* mAudio = nullptr;
    int64_t mFramesWritten = 0;
    // Bytes per frame of a streamed WAV file (its header's block align); 0 when not streamed.
    int64_t mStreamedFrameBytes = 0;
    bool mFinished = false;
};

} // namespace cindermill::render
