#include "tools/render/AudioFileReader.h"

#include <algorithm>
#include <filesystem>
#include <sndfile.h>
#include <system_error>

namespace cindermill::render {

AudioFileReader::~AudioFileReader() {
    Close();
}

void AudioFileReader::Close() noexcept {
    if (mFile != nullptr) {
        sf_close(mFile);
        mFile = nullptr;
    }
}

bool AudioFileReader::Open(const std::string& path, std::string& error) {
    Close();
    mPath = path;
    std::error_code code;
    if (!std::filesystem::exists(path, code)) {
        error = "input file not found: " + path;
        return false;
    }
    if (std::filesystem::is_directory(path, code)) {
        error = "input is a folder, not an audio file: " + path;
        return false;
    }
    SF_INFO info{};
    mFile = sf_open(path.c_str(), SFM_READ, &info);
    if (mFile == nullptr) {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    mFormat = {info.format & SF_FORMAT_TYPEMASK, info.format & SF_FORMAT_SUBMASK};
    if (!IsSupportedContainer(mFormat.container)) {
        error = "unsupported input format (" + ContainerName(mFormat.container) + "): " + path +
                "; WAV, FLAC and AIFF are read";
        Close();
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        error = "input file has no usable audio: " + path;
        Close();
        return false;
    }
    mChannels = info.channels;
    mSampleRate = info.samplerate;
    mFrames = info.frames;
    mFramesRead = 0;
    return true;
}

int64_t AudioFileReader::Read(double* interleaved, int64_t frames, std::string& error) {
    if (mFile == nullptr) {
        error = "input file is not open";
        return -1;
    }
    const sf_count_t wanted = std::min<sf_count_t>(frames, mFrames - mFramesRead);
    if (wanted <= 0) {
        return 0;
    }
    const sf_count_t got = sf_readf_double(mFile, interleaved, wanted);
    if (got != wanted) {
        // The header promised more frames than the file holds: a truncated or damaged file.
        error = "reading " + mPath + " failed after " +
                std::to_string(mFramesRead + std::max<sf_count_t>(got, 0)) + " of " +
                std::to_string(mFrames) + " frames: " + sf_strerror(mFile);
        return -1;
    }
    mFramesRead += got;
    return got;
}

} // namespace cindermill::render
