#pragma once
// Writes the rendered audio into a file of a chosen format. Nothing appears under the target name
// until Commit: the audio goes into a temporary file beside it (see PendingFile).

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

    /// Starts the file; false with a reason when the folder is missing or not writable or the format
    /// cannot be written. Integer encodings clip at full scale rather than wrap around.
    bool Open(const std::string& path, const AudioFileFormat& format, int channels, double sampleRate,
              std::string& error);
    /// Appends interleaved frames.
    bool Write(const double* interleaved, int64_t frames, std::string& error);
    /// Finishes the file and gives it its name.
    bool Commit(std::string& error);
    /// Drops the file; the target stays as it was.
    void Discard() noexcept;

private:
    void CloseAudio() noexcept;

    hostkit::PendingFile mFile;
    sf_private_tag* mAudio = nullptr;
};

} // namespace cindermill::render
