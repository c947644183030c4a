/*
 * Each speaker position owns one bit of a 64-bit mask, an arrangement is the bitwise OR of its
 * speakers, and the channel count is the number of bits set. As a set, an arrangement carries no
 * channel order and cannot hold a speaker twice. The asserts at the end fix the numeric values of
 * several arrangements, so renumbering a bit they use stops the build.
 */
#pragma once
// Speaker bits and speaker arrangements (bit sets of speakers).

#include "vst3/sdk/Types.h"

#include <bit>

namespace vst3 {

inline constexpr Speaker kSpeakerL = 1ull << 0;
inline constexpr Speaker kSpeakerR = 1ull << 1;
inline constexpr Speaker kSpeakerC = 1ull << 2;
inline constexpr Speaker kSpeakerLfe = 1ull << 3;
inline constexpr Speaker kSpeakerLs = 1ull << 4;
inline constexpr Speaker kSpeakerRs = 1ull << 5;
inline constexpr Speaker kSpeakerLc = 1ull << 6;
inline constexpr Speaker kSpeakerRc = 1ull << 7;
inline constexpr Speaker kSpeakerCs = 1ull << 8; // also called S
// A second name for the same bit: combining it with kSpeakerCs adds no further channel.
inline constexpr Speaker kSpeakerS = kSpeakerCs;
inline constexpr Speaker kSpeakerSl = 1ull << 9;
inline constexpr Speaker kSpeakerSr = 1ull << 10;
inline constexpr Speaker kSpeakerTc = 1ull << 11;
inline constexpr Speaker kSpeakerTfl = 1ull << 12;
inline constexpr Speaker kSpeakerTfc = 1ull << 13;
inline constexpr Speaker kSpeakerTfr = 1ull << 14;
inline constexpr Speaker kSpeakerTrl = 1ull << 15;
inline constexpr Speaker kSpeakerTrc = 1ull << 16;
inline constexpr Speaker kSpeakerTrr = 1ull << 17;
inline constexpr Speaker kSpeakerLfe2 = 1ull << 18;
inline constexpr Speaker kSpeakerM = 1ull << 19;
inline constexpr Speaker kSpeakerACN0 = 1ull << 20;
inline constexpr Speaker kSpeakerACN1 = 1ull << 21;
inline constexpr Speaker kSpeakerACN2 = 1ull << 22;
inline constexpr Speaker kSpeakerACN3 = 1ull << 23;

namespace SpeakerArr {
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = kSpeakerM;
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
inline constexpr SpeakerArrangement k30Cine = kSpeakerL | kSpeakerR | kSpeakerC;
// Differs from k30Cine only in taking Cs for C: 0x3 | 0x100 = 0x103 against 0x7. Both have three
// channels, so a channel count alone does not identify an arrangement.
inline constexpr SpeakerArrangement k30Music = kSpeakerL | kSpeakerR | kSpeakerCs;
inline constexpr SpeakerArrangement k31Cine = k30Cine | kSpeakerLfe;
inline constexpr SpeakerArrangement k31Music = kSpeakerL | kSpeakerR | kSpeakerLfe | kSpeakerCs;
inline constexpr SpeakerArrangement kAmbi1stOrderACN =
    kSpeakerACN0 | kSpeakerACN1 | kSpeakerACN2 | kSpeakerACN3;
inline constexpr SpeakerArrangement k40Cine = kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerCs;
inline constexpr SpeakerArrangement k40Music = kSpeakerL | kSpeakerR | kSpeakerLs | kSpeakerRs;
inline constexpr SpeakerArrangement k50 = kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLs | kSpeakerRs;
inline constexpr SpeakerArrangement k51 = k50 | kSpeakerLfe;

/// A bus's channel count is the number of speakers in its arrangement.
constexpr int32 getChannelCount(SpeakerArrangement arr) {
    // std::popcount accepts unsigned types only, which the 64-bit mask satisfies. k51 is 0x3F and
    // gives 6, the LFE counting like any other speaker; kEmpty gives 0.
    return static_cast<int32>(std::popcount(arr));
}
} // namespace SpeakerArr

static_assert(SpeakerArr::kMono == 0x80000 && SpeakerArr::k30Music == 0x103);
static_assert(SpeakerArr::kAmbi1stOrderACN == 0xF00000 && SpeakerArr::k40Music == 0x33);
static_assert(SpeakerArr::k50 == 0x37 && SpeakerArr::k51 == 0x3F && SpeakerArr::k31Music == 0x10B);

} // namespace vst3
