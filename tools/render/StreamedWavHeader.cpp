/*
 * Builds a WAV header in memory from the encoding, channels, rate and frame count, with its sizes
 * settled before any audio follows. The encoding selects the format tag and sample width, the
 * chunk sizes are derived from these, and the fields are appended in file order.
 * StreamedWavFrameBytes reads the frame size back out of such a header, so the two cannot
 * disagree.
 */
#include "tools/render/StreamedWavHeader.h"

#include <limits>
#include <sndfile.h>

namespace cindermill::render {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatALaw = 6;
constexpr uint16_t kFormatULaw = 7;

// Appends the low size bytes of value, least significant first, as RIFF requires: 0x1234 in two
// bytes becomes 34 12.
void Put(std::vector<unsigned char>& bytes, uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

void PutTag(std::vector<unsigned char>& bytes, const char (&tag)[5]) {
    bytes.insert(bytes.end(), tag, tag + 4);
}

} // namespace

int StreamedWavFrameBytes(int encoding, int channels) {
    // The rate and frame count passed here are arbitrary, since block align depends on neither.
    const std::vector<unsigned char> header = StreamedWavHeader(encoding, channels, 8000, 0);
    // The block align field of the fmt chunk.
    return header.empty() ? 0 : header[32] | (header[33] << 8);
}

std::vector<unsigned char> StreamedWavHeader(int encoding, int channels, int sampleRate, int64_t frames) {
    uint16_t tag = kFormatPcm;
    int bits = 0;
    switch (encoding) {
    case SF_FORMAT_PCM_U8:
        bits = 8;
        break;
    case SF_FORMAT_PCM_16:
        bits = 16;
        break;
    case SF_FORMAT_PCM_24:
        bits = 24;
        break;
    case SF_FORMAT_PCM_32:
        bits = 32;
        break;
    case SF_FORMAT_FLOAT:
        tag = kFormatFloat;
        bits = 32;
        break;
    case SF_FORMAT_DOUBLE:
        tag = kFormatFloat;
        bits = 64;
        break;
    case SF_FORMAT_ULAW:
        tag = kFormatULaw;
        bits = 8;
        break;
    case SF_FORMAT_ALAW:
        tag = kFormatALaw;
        bits = 8;
        break;
    default:
        return {};
    }
    const bool pcm = tag == kFormatPcm;
    const uint64_t blockAlign = static_cast<uint64_t>(channels) * static_cast<uint64_t>(bits / 8);
    const uint64_t fmtSize = pcm ? 16 : 18;
    // Counts what follows the RIFF size field up to the audio: 36 bytes for PCM, 50 with the
    // longer fmt chunk and the fact chunk.
    const uint64_t headerAfterRiff = 4 + (8 + fmtSize) + (pcm ? 0 : 12) + 8;
    constexpr uint64_t kUnknown = std::numeric_limits<uint32_t>::max();
    const uint64_t dataSize = static_cast<uint64_t>(frames < 0 ? 0 : frames) * blockAlign;
    // Chunks are padded to even length, and the RIFF size includes the pad byte while the data
    // size does not: three mono 8-bit frames give 3 and 36 + 3 + 1 = 40.
    const uint64_t riffSize = headerAfterRiff + dataSize + (dataSize % 2);
    // The comparison is strict because the largest 32-bit value marks an unknown size. The RIFF,
    // fact and data fields switch to it together.
    const bool fits = riffSize < kUnknown;

    std::vector<unsigned char> bytes;
    PutTag(bytes, "RIFF");
    Put(bytes, fits ? riffSize : kUnknown, 4);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    Put(bytes, fmtSize, 4);
    Put(bytes, tag, 2);
    Put(bytes, static_cast<uint64_t>(channels), 2);
    Put(bytes, static_cast<uint64_t>(sampleRate), 4);
    Put(bytes, static_cast<uint64_t>(sampleRate) * blockAlign, 4);
    Put(bytes, blockAlign, 2);
    Put(bytes, static_cast<uint64_t>(bits), 2);
    if (!pcm) {
        Put(bytes, 0, 2); // no extension
        PutTag(bytes, "fact");
        Put(bytes, 4, 4);
        Put(bytes, fits ? static_cast<uint64_t>(frames) : kUnknown, 4);
    }
    PutTag(bytes, "data");
    Put(bytes, fits ? dataSize : kUnknown, 4);
    return bytes;
}

} // namespace cindermill::render
