#include "tools/render/AudioFileWriter.h"

#include "tools/render/StreamedWavHeader.h"

#include <sndfile.h>

namespace cindermill::render {

AudioFileWriter::~AudioFileWriter() {
    Discard();
}

void AudioFileWriter::CloseAudio() noexcept {
    if (mAudio != nullptr) {
        sf_close(mAudio);
        mAudio = nullptr;
    }
}

bool AudioFileWriter::Open(const std::string& path, const AudioFileFormat& format, int channels,
                           double sampleRate, int64_t frames, std::string& error, bool regularOnly) {
    Discard();
    mFinished = false;
    mFramesWritten = 0;
    mStreamedFrameBytes = 0;
    SF_INFO info{};
    info.format = format.Combined();
    info.channels = channels;
    info.samplerate = static_cast<int>(sampleRate);
    if (sf_format_check(&info) == 0) {
        error = "cannot write " + Describe(format) + " with " + std::to_string(channels) + " channels";
        return false;
    }
    if (!mFile.Create(path, error, regularOnly)) {
        return false;
    }
    if (!mFile.Seekable()) {
        // libsndfile finishes headers (WAV, AIFF) and stream information (FLAC) last, which a stream
        // cannot take back; a WAV header can be written first for the frames that will follow.
        if (format.container != SF_FORMAT_WAV && format.container != SF_FORMAT_WAVEX) {
            error = "cannot stream " + ContainerName(format.container) + " to " + path +
                    ", which cannot seek back; write WAV there";
            mFile.Discard();
            return false;
        }
        const std::vector<unsigned char> header =
            StreamedWavHeader(format.encoding, channels, static_cast<int>(sampleRate), frames);
        if (header.empty()) {
            error = "cannot stream " + EncodingName(format.encoding) + " WAV to " + path;
            mFile.Discard();
            return false;
        }
        if (!mFile.WriteAll(header, error)) {
            mFile.Discard();
            return false;
        }
        // The samples follow as headerless little-endian data, encoded by libsndfile.
        info.format = SF_FORMAT_RAW | format.encoding | SF_ENDIAN_LITTLE;
        mStreamedFrameBytes = StreamedWavFrameBytes(format.encoding, channels);
    }
    // The descriptor stays with the pending file, which closes it after libsndfile has finished.
    mAudio = sf_open_fd(mFile.Descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (mAudio == nullptr) {
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        mFile.Discard();
        return false;
    }
    if (!IsFloatEncoding(format.encoding)) {
        sf_command(mAudio, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    } else {
        // A floating-point file would get a PEAK chunk holding the time of writing, so that two renders
        // of one input would differ; without it the same input and settings always give the same bytes.
        sf_command(mAudio, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    }
    return true;
}

bool AudioFileWriter::Write(const double* interleaved, int64_t frames, std::string& error) {
    if (mAudio == nullptr) {
        error = "output file is not open";
        return false;
    }
    if (frames <= 0) {
        return true;
    }
    if (sf_writef_double(mAudio, interleaved, frames) != frames) {
        error = "cannot write " + mFile.Target() + ": " + sf_strerror(mAudio);
        return false;
    }
    mFramesWritten += frames;
    return true;
}

bool AudioFileWriter::Finish(std::string& error) {
    if (mFinished) {
        return true;
    }
    if (mAudio == nullptr) {
        error = "output file is not open";
        return false;
    }
    sf_write_sync(mAudio);
    const int closed = sf_close(mAudio);
    mAudio = nullptr;
    if (closed != 0) {
        error = "cannot finish " + mFile.Target() + ": " + sf_error_number(closed);
        mFile.Discard();
        return false;
    }
    // A streamed WAV file's data chunk of odd size ends with a pad byte.
    if ((mStreamedFrameBytes * mFramesWritten) % 2 != 0) {
        const unsigned char pad[1] = {0};
        if (!mFile.WriteAll(pad, error)) {
            mFile.Discard();
            return false;
        }
    }
    mFinished = true;
    return true;
}

bool AudioFileWriter::Commit(std::string& error) {
    return Finish(error) && mFile.Commit(error);
}

void AudioFileWriter::Discard() noexcept {
    CloseAudio();
    mFile.Discard();
    mFinished = false;
}

} // namespace cindermill::render
