#pragma once
// The header of a WAV file written as a stream, where it cannot be rewritten at the end: it is written
// first, with the sizes of the frames that will follow.

#include <cstdint>
#include <vector>

namespace cindermill::render {

/// RIFF, fmt (and fact for non-PCM encodings) and data chunk headers for frames frames of the given
/// libsndfile encoding (8-bit unsigned, 16-, 24- and 32-bit PCM, 32- and 64-bit float, u-law, A-law);
/// empty for another encoding. Sizes beyond the format's 4 GiB limit are written as 0xFFFFFFFF, the
/// size of a stream of unknown length.
/// Bytes per frame of such a file (its block align); 0 for an encoding it cannot hold.
[[nodiscard]] int StreamedWavFrameBytes(int encoding, int channels);

[[nodiscard]] std::vector<unsigned char> StreamedWavHeader(int encoding, int channels, int sampleRate,
                                                           int64_t frames);

} // namespace cindermill::render
