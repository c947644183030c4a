/*
 * Decodes audio through libsndfile and parses a WAV or AIFF header a second time by hand, since
 * libsndfile reports the frames present and not the count the header promises. Open settles both
 * counts, and Read then works through the frames block by block, lowering the total if the data
 * ends early. With regularOnly a single descriptor serves the type check, the header parse and
 * libsndfile; otherwise the path is opened once more for the header. Read needs a successful Open
 * before it.
 */
#include "tools/render/AudioFileReader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sndfile.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace cindermill::render {

namespace {

// RIFF fields are little-endian, so the loop starts at the last byte: 01 02 gives 0x0201, or 513.
// The result holds 32 bits, so size must not exceed 4.
uint32_t Little(const unsigned char* bytes, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// The counterpart for FORM files, whose fields are big-endian: 01 02 gives 0x0102, or 258.
uint32_t Big(const unsigned char* bytes, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}

// Reads exactly size bytes at offset of the descriptor, without moving its position.
bool ReadAt(int descriptor, int64_t offset, unsigned char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // pread may deliver less than asked, so the loop goes on from what it has. An interrupted
        // call is repeated; an error or the end of the file before size bytes fails the whole
        // read.
        const ssize_t got = pread(descriptor, bytes + done, size - done, static_cast<off_t>(offset) + done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Walks the chunks after a 12-byte RIFF or FORM header.
int64_t ChunkFrameCount(int descriptor, bool riff) {
    // Stays 0 until a "fmt " chunk is seen, so a "data" chunk that comes first gives -1 instead of
    // a division by zero.
    uint32_t blockAlign = 0;
    int64_t at = 12;
    // The bound ends the walk on a file with an endless run of tiny or empty chunks.
    for (int chunk = 0; chunk < 64; ++chunk) {
        std::array<unsigned char, 8> head{};
        if (!ReadAt(descriptor, at, head.data(), head.size())) {
            return -1;
        }
        const uint32_t size = riff ? Little(head.data() + 4, 4) : Big(head.data() + 4, 4);
        const int64_t body = at + 8;
        if (riff && std::memcmp(head.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, 16> fmt{};
            if (size < fmt.size() || !ReadAt(descriptor, body, fmt.data(), fmt.size())) {
                return -1;
            }
            blockAlign = Little(fmt.data() + 12, 2);
        } else if (riff && std::memcmp(head.data(), "data", 4) == 0) {
            // A zero or all-ones size is a stream's "unknown".
            if (blockAlign == 0 || size == 0 || size == 0xFFFFFFFFu) {
                return -1;
            }
            // The size is taken from the header and not compared with the file's length, which is
            // what exposes a truncated file. 48000 bytes at a block align of 4 claim 12000 frames;
            // a partial frame at the end is dropped.
            return size / blockAlign;
        } else if (!riff && std::memcmp(head.data(), "COMM", 4) == 0) {
            std::array<unsigned char, 6> comm{};
            if (size < comm.size() || !ReadAt(descriptor, body, comm.data(), comm.size())) {
                return -1;
            }
            // COMM begins with a 2-byte channel count, and the 4-byte frame count follows it.
            return Big(comm.data() + 2, 4);
        }
        // Chunks are padded to an even length that the size field leaves out: a 5-byte chunk at 12
        // has its body at 20, and the next chunk starts at 26. The sum is 64-bit, so a size near 4
        // GiB cannot wrap.
        at = body + static_cast<int64_t>(size) + static_cast<int64_t>(size % 2);
    }
    return -1;
}

// Bytes 4 to 7, the overall size, are ignored. A file with another signature, FLAC among them,
// gives -1.
int64_t HeaderFrameCountOf(int descriptor) {
    std::array<unsigned char, 12> head{};
    if (!ReadAt(descriptor, 0, head.data(), head.size())) {
        return -1;
    }
    if (std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WAVE", 4) == 0) {
        return ChunkFrameCount(descriptor, true);
    }
    if (std::memcmp(head.data(), "FORM", 4) == 0 &&
        (std::memcmp(head.data() + 8, "AIFF", 4) == 0 || std::memcmp(head.data() + 8, "AIFC", 4) == 0)) {
        return ChunkFrameCount(descriptor, false);
    }
    return -1;
}

// Opens path for reading without waiting: a FIFO with no writer opens at once, so that what it is can
// be told from the open file itself (no check of the name that a rename could change before the open).
int OpenWithoutWaiting(const std::string& path, struct stat& status) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        return -1;
    }
    if (fstat(descriptor, &status) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

std::string KindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

} // namespace

int64_t HeaderFrameCount(const std::string& path) {
    struct stat status {};
    const int descriptor = OpenWithoutWaiting(path, status);
    if (descriptor < 0) {
        return -1;
    }
    const int64_t frames = S_ISREG(status.st_mode) ? HeaderFrameCountOf(descriptor) : -1;
    close(descriptor);
    return frames;
}

AudioFileReader::~AudioFileReader() {
    Close();
}

// libsndfile's file goes first because it still uses the descriptor. mDescriptor is set only when
// this reader owns it; a file opened by path leaves it at -1 for libsndfile to close. Resetting
// both makes a second call harmless.
void AudioFileReader::Close() noexcept {
    if (mFile != nullptr) {
        sf_close(mFile);
        mFile = nullptr;
    }
    if (mDescriptor >= 0) {
        close(mDescriptor);
        mDescriptor = -1;
    }
}

bool AudioFileReader::Open(const std::string& path, bool allowTruncated, std::string& error,
                           bool regularOnly) {
    Close();
    mPath = path;
    mAllowTruncated = allowTruncated;
    std::error_code code;
    // These two checks only give clearer messages. With regularOnly the decision rests on fstat of
    // the open descriptor below.
    if (!std::filesystem::exists(path, code)) {
        error = "input file not found: " + path;
        return false;
    }
    if (std::filesystem::is_directory(path, code)) {
        error = "input is a folder, not an audio file: " + path;
        return false;
    }
    SF_INFO info{};
    int64_t claimed = -1;
    if (regularOnly) {
        struct stat status {};
        const int descriptor = OpenWithoutWaiting(path, status);
        if (descriptor < 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            close(descriptor);
            error = path + " is " + KindOfFile(status.st_mode) +
                    ", not a regular file; a batch renders regular files only";
            return false;
        }
        // Non-blocking mode was wanted for the open alone; the other status flags are kept.
        const int flags = fcntl(descriptor, F_GETFL);
        if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = "cannot read " + path + ": " + std::strerror(errno);
            close(descriptor);
            return false;
        }
        // This must not move the file position, as libsndfile starts reading from where the
        // descriptor stands; ReadAt uses pread for that reason.
        claimed = HeaderFrameCountOf(descriptor);
        // The descriptor stays this reader's, closed after libsndfile's file (Close). A file libsndfile
        // cannot read has its descriptor closed by libsndfile already: closing it again could close a
        // descriptor another worker has just opened under the same number.
        mFile = sf_open_fd(descriptor, SFM_READ, &info, SF_FALSE);
        mDescriptor = mFile != nullptr ? descriptor : -1;
    } else {
        mFile = sf_open(path.c_str(), SFM_READ, &info);
        if (mFile != nullptr && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_FLAC) {
            claimed = HeaderFrameCount(path);
        }
    }
    if (mFile == nullptr) {
        // With a null file, sf_strerror tells why the last open failed.
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        Close();
        return false;
    }
    // The masks split libsndfile's format word into container and encoding and drop its byte-order
    // bits.
    mFormat = {info.format & SF_FORMAT_TYPEMASK, info.format & SF_FORMAT_SUBMASK};
    if (!IsSupportedContainer(mFormat.container)) {
        error = "unsupported input format (" + ContainerName(mFormat.container) + "): " + path +
                "; WAV, FLAC and AIFF are read";
        Close();
        return false;
    }
    // Zero frames are accepted; Read then returns 0 at once.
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
    mClaimedFrames = mFormat.container != SF_FORMAT_FLAC ? std::max(mFrames, claimed) : mFrames;
    return true;
}

// Returns the frames delivered, 0 at the end, or -1 with a reason. The request is cut to what
// remains, so a short last block is normal and only a shortfall against that cut counts as
// truncation.
int64_t AudioFileReader::Read(double* interleaved, int64_t frames, std::string& error) {
    if (mFile == nullptr) {
        error = "input file is not open";
        return -1;
    }
    const sf_count_t wanted = std::min<sf_count_t>(frames, mFrames - mFramesRead);
    if (wanted <= 0) {
        return 0;
    }
    const sf_count_t got = std::max<sf_count_t>(sf_readf_double(mFile, interleaved, wanted), 0);
    mFramesRead += got;
    if (got != wanted) {
        // The file ends before the frames its header promised: a truncated or damaged file.
        if (mAllowTruncated) {
            // The old total is kept as the claim before mFrames drops, which makes Truncated()
            // true. With 1000 frames claimed, 700 present and blocks of 512, the second call wants
            // 488 and gets 188; mFrames becomes 700 and the next call returns 0.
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
