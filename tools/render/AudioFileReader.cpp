/*
 * Reads audio through libsndfile as interleaved doubles and works out whether a file is shorter
 * than its header says. Open checks the path, the container and the basic properties, then
 * compares libsndfile's frame count with one parsed directly from the WAV or AIFF chunks. Read
 * hands out frames up to the count held in mFrames, and lowers that count if the data ends early
 * and truncation is allowed. A failed Open leaves no file open, so a Read after it reports an
 * error.
 */
#include "tools/render/AudioFileReader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <system_error>

namespace cindermill::render {

namespace {

// Starts from the last byte, the most significant one: 44 AC (hex) becomes AC, then AC44, which is
// 44100. size must not exceed 4, or the high bytes are shifted out.
uint32_t Little(const unsigned char* bytes, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// AIFF stores its numbers most significant byte first, so AC 44 (hex) is 44100 here.
uint32_t Big(const unsigned char* bytes, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Walks the chunks after a 12-byte RIFF or FORM header.
int64_t ChunkFrameCount(std::ifstream& file, bool riff) {
    uint32_t blockAlign = 0;
    // The limit bounds the walk through a damaged file, for instance one made of endless empty
    // chunks.
    for (int chunk = 0; chunk < 64; ++chunk) {
        std::array<unsigned char, 8> head{};
        if (!file.read(reinterpret_cast<char*>(head.data()), head.size())) {
            return -1;
        }
        const uint32_t size = riff ? Little(head.data() + 4, 4) : Big(head.data() + 4, 4);
        // Taken before a chunk's body is read, so the seek below lands on the next header however
        // much of the body was consumed. Chunks are padded to an even length: a body of 5 bytes
        // occupies 6.
        const std::streamoff next = file.tellg() + static_cast<std::streamoff>(size + (size % 2));
        if (riff && std::memcmp(head.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, 16> fmt{};
            if (size < fmt.size() || !file.read(reinterpret_cast<char*>(fmt.data()), fmt.size())) {
                return -1;
            }
            // The frame size is at offset 12 of the format chunk. It has to be known before the
            // data chunk is met, otherwise the count cannot be told.
            blockAlign = Little(fmt.data() + 12, 2);
        } else if (riff && std::memcmp(head.data(), "data", 4) == 0) {
            // A zero or all-ones size is a stream's "unknown".
            if (blockAlign == 0 || size == 0 || size == 0xFFFFFFFFu) {
                return -1;
            }
            // With 16-bit stereo a frame takes 4 bytes, so 400 bytes of data are 100 frames. A
            // partial frame at the end is dropped.
            return size / blockAlign;
        } else if (!riff && std::memcmp(head.data(), "COMM", 4) == 0) {
            std::array<unsigned char, 6> comm{};
            if (size < comm.size() || !file.read(reinterpret_cast<char*>(comm.data()), comm.size())) {
                return -1;
            }
            // The channel count fills the first two bytes of this chunk, and the frame count the
            // next four.
            return Big(comm.data() + 2, 4);
        }
        file.seekg(next);
    }
    return -1;
}

} // namespace

int64_t HeaderFrameCount(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::array<unsigned char, 12> head{};
    if (!file.read(reinterpret_cast<char*>(head.data()), head.size())) {
        return -1;
    }
    if (std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WAVE", 4) == 0) {
        return ChunkFrameCount(file, true);
    }
    if (std::memcmp(head.data(), "FORM", 4) == 0 &&
        (std::memcmp(head.data() + 8, "AIFF", 4) == 0 || std::memcmp(head.data() + 8, "AIFC", 4) == 0)) {
        return ChunkFrameCount(file, false);
    }
    return -1;
}

AudioFileReader::~AudioFileReader() {
    Close();
}

// Clearing the pointer makes repeated calls harmless; Open, its error paths and the destructor all
// rely on that.
void AudioFileReader::Close() noexcept {
    if (mFile != nullptr) {
        sf_close(mFile);
        mFile = nullptr;
    }
}

bool AudioFileReader::Open(const std::string& path, bool allowTruncated, std::string& error) {
    Close();
    mPath = path;
    mAllowTruncated = allowTruncated;
    std::error_code code;
    // These checks give clearer messages than libsndfile would, and the error_code overloads keep
    // the filesystem calls from throwing.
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
    // The masks also drop the byte-order bits, so formats compare by container and encoding alone.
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
    // libsndfile shortens the data of a WAV or AIFF file to what the file holds; the header tells
    // what it should hold.
    mClaimedFrames = mFrames;
    // HeaderFrameCount opens the path a second time, which on a FIFO would not see the same bytes,
    // hence the test for a regular file. Its -1 for "unknown" loses against mFrames in the
    // maximum. A header claiming 1000 frames over data for 600 leaves mFrames at 600 and
    // mClaimedFrames at 1000, which Truncated() reports.
    if (mFormat.container != SF_FORMAT_FLAC && std::filesystem::is_regular_file(path, code)) {
        mClaimedFrames = std::max(mFrames, HeaderFrameCount(path));
    }
    return true;
}

int64_t AudioFileReader::Read(double* interleaved, int64_t frames, std::string& error) {
    if (mFile == nullptr) {
        error = "input file is not open";
        return -1;
    }
    // Near the end a request is cut to what is left, so a short final block is normal and the next
    // call returns 0.
    const sf_count_t wanted = std::min<sf_count_t>(frames, mFrames - mFramesRead);
    if (wanted <= 0) {
        return 0;
    }
    // A negative result counts as no frames, so it takes the same path as data that ends early.
    const sf_count_t got = std::max<sf_count_t>(sf_readf_double(mFile, interleaved, wanted), 0);
    mFramesRead += got;
    if (got != wanted) {
        // The file ends before the frames its header promised: a truncated or damaged file.
        if (mAllowTruncated) {
            // The old mFrames has to be saved as the claim before it is lowered, or Truncated()
            // would not notice the loss. After this, the next Read returns 0.
            mClaimedFrames = std::max(mClaimedFrames, mFrames);
            mFrames = mFramesRead;
            return got;
        }
        error = mPath + " is truncated: it ends after " + std::to_string(mFramesRead) + " of the " +
                std::to_string(mFrames) +
                " frames its header claims (--allow-truncated renders what it holds)";
        return -1;
    }
    return got;
}

} // namespace cindermill::render
