#pragma once
// Audio buses of a component and the lists that own them.

#include "vst3/sdk/Component.h"
#include "vst3/sdk/Speakers.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vst3 {

/// One audio bus: name (cut to 127 units), bus type, flags, speaker arrangement and the active
/// state the host sets. A new bus is inactive whatever its flags say; kDefaultActive only asks
/// the host to activate it.
class AudioBus {
public:
    AudioBus(const TChar* name, SpeakerArrangement arrangement, BusType busType = kMain,
             uint32 flags = BusInfo::kDefaultActive) noexcept;

    const TChar* getName() const noexcept { return mName; }
    void setName(const TChar* name) noexcept;
    BusType getBusType() const noexcept { return mBusType; }
    uint32 getFlags() const noexcept { return mFlags; }

    /// Safe to read on the audio thread while the host changes it.
    bool isActive() const noexcept { return mActive.load(std::memory_order_acquire); }
    void setActive(bool state) noexcept { mActive.store(state, std::memory_order_release); }

    SpeakerArrangement getArrangement() const noexcept { return mArrangement; }
    void setArrangement(SpeakerArrangement arrangement) noexcept { mArrangement = arrangement; }
    /// Number of speakers in the arrangement.
    int32 getChannelCount() const noexcept { return SpeakerArr::getChannelCount(mArrangement); }

    /// Fills channel count, name, bus type and flags; media type and direction are the caller's.
    void getInfo(BusInfo& info) const noexcept;

private:
    String128 mName;
    BusType mBusType;
    uint32 mFlags;
    SpeakerArrangement mArrangement;
    std::atomic<bool> mActive{false};
};

/// The buses of one media type and direction, in index order.
class BusList {
public:
    BusList(MediaType type, BusDirection direction) noexcept : mType(type), mDirection(direction) {}

    MediaType getMediaType() const noexcept { return mType; }
    BusDirection getDirection() const noexcept { return mDirection; }
    int32 size() const noexcept { return static_cast<int32>(mBuses.size()); }
    /// Null for an index outside the list.
    AudioBus* at(int32 index) const noexcept;

    /// Appends and returns the bus; null for null or out of memory.
    AudioBus* add(std::unique_ptr<AudioBus> bus) noexcept;
    void clear() noexcept { mBuses.clear(); }

private:
    MediaType mType;
    BusDirection mDirection;
    std::vector<std::unique_ptr<AudioBus>> mBuses;
};

} // namespace vst3
