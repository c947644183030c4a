#pragma once
// The component face: buses, routing, activation and the component state.

#include "vst3/sdk/FUnknown.h"
#include "vst3/sdk/Stream.h"

#include <cstddef>

// Natural layout whatever packing the including file has set; the asserts below check it.
#pragma pack(push, 16)

namespace vst3 {

// Media types
inline constexpr MediaType kAudio = 0;
inline constexpr MediaType kEvent = 1;
inline constexpr MediaType kNumMediaTypes = 2;

// Bus directions
inline constexpr BusDirection kInput = 0;
inline constexpr BusDirection kOutput = 1;

// Bus types; main buses come before aux buses.
inline constexpr BusType kMain = 0;
inline constexpr BusType kAux = 1;

// I/O modes
inline constexpr IoMode kSimple = 0;
inline constexpr IoMode kAdvanced = 1;
inline constexpr IoMode kOfflineProcessing = 2;

struct BusInfo {
    /// The host is asked to activate the bus after instantiation; buses start inactive.
    static constexpr uint32 kDefaultActive = 1 << 0;
    static constexpr uint32 kIsControlVoltage = 1 << 1;

    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};

struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel; // -1 = all channels
};

static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4);
static_assert(offsetof(BusInfo, channelCount) == 8 && offsetof(BusInfo, name) == 12);
static_assert(offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12 && offsetof(RoutingInfo, channel) == 8);

class IComponent : public IPluginBase {
public:
    /// Class id of the separate edit controller (16 bytes written to `classId`).
    virtual tresult PLUGIN_API getControllerClassId(TUID classId) = 0;
    /// Optional; called before initialize.
    virtual tresult PLUGIN_API setIoMode(IoMode mode) = 0;
    virtual int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult PLUGIN_API setActive(TBool state) = 0;
    /// Complete component state, read from the stream.
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;
    /// Complete component state, written to the stream.
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;

    static constexpr Uid iid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};

protected:
    ~IComponent() = default;
};

} // namespace vst3

#pragma pack(pop)
