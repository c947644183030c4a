/*
 * Keeps a component's buses in index order and describes them to the host, deriving the channel
 * count from the current arrangement so the two cannot disagree.
 */
#include "vst3/sdk/Buses.h"

#include "vst3/sdk/Strings.h"

#include <utility>

namespace vst3 {

AudioBus::AudioBus(const TChar* name, SpeakerArrangement arrangement, BusType busType, uint32 flags) noexcept
    : mBusType(busType), mFlags(flags), mArrangement(arrangement) {
    copyString(mName, name);
}

void AudioBus::setName(const TChar* name) noexcept {
    copyString(mName, name);
}

void AudioBus::getInfo(BusInfo& info) const noexcept {
    info.channelCount = getChannelCount();
    copyString(info.name, mName);
    info.busType = mBusType;
    info.flags = mFlags;
}

AudioBus* BusList::at(int32 index) const noexcept {
    if (index < 0 || index >= size()) {
        return nullptr;
    }
    return mBuses[static_cast<std::size_t>(index)].get();
}

AudioBus* BusList::add(std::unique_ptr<AudioBus> bus) noexcept {
    if (bus == nullptr) {
        return nullptr;
    }
    try {
        mBuses.push_back(std::move(bus));
    } catch (...) {
        return nullptr;
    }
    // The list owns the bus; this pointer survives later additions, since only the owning pointers
    // move when the vector grows, but not clear.
    return mBuses.back().get();
}

} // namespace vst3
