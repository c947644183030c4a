#pragma once
// The speaker arrangement the binding gives a bus of a channel count.

#include "vst3/sdk/Speakers.h"

namespace cindermill {

// Mono, stereo, L R Cs, first-order ambisonics, 5.0 and 5.1 for 1 to 6 channels; the empty arrangement
// for any other count.
constexpr vst3::SpeakerArrangement ArrangementForChannels(int channels) {
    switch (channels) {
    case 1:
        return vst3::SpeakerArr::kMono;
    case 2:
        return vst3::SpeakerArr::kStereo;
    case 3:
        return vst3::SpeakerArr::k30Music;
    case 4:
        return vst3::SpeakerArr::kAmbi1stOrderACN;
    case 5:
        return vst3::SpeakerArr::k50;
    case 6:
        return vst3::SpeakerArr::k51;
    default:
        return vst3::SpeakerArr::kEmpty;
    }
}

static_assert(ArrangementForChannels(1) == 0x80000 && ArrangementForChannels(2) == 0x3);
static_assert(ArrangementForChannels(3) == 0x103 && ArrangementForChannels(4) == 0xF00000);
static_assert(ArrangementForChannels(5) == 0x37 && ArrangementForChannels(6) == 0x3F);
static_assert(ArrangementForChannels(0) == 0 && ArrangementForChannels(7) == 0);

} // namespace cindermill
