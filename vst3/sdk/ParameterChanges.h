#pragma once
// Host-side containers handed to process: parameter changes (one queue of points per parameter)
// and event lists.

#include "vst3/sdk/FUnknown.h"

#include <cstddef>

// Natural layout whatever packing the including file has set; the asserts below check it.
#pragma pack(push, 16)

namespace vst3 {

inline constexpr ParamID kNoParamId = 0xFFFFFFFFu;
inline constexpr ParamID kMaxParamId = 0x7FFFFFFFu;

/// The points of one parameter within one block.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID PLUGIN_API getParameterId() = 0;
    virtual int32 PLUGIN_API getPointCount() = 0;
    /// kResultTrue, or kResultFalse for a bad index.
    virtual tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;

    static constexpr Uid iid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};

protected:
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown {
public:
    /// Number of queues.
    virtual int32 PLUGIN_API getParameterCount() = 0;
    /// Borrowed queue, null for a bad index.
    virtual IParamValueQueue* PLUGIN_API getParameterData(int32 index) = 0;
    virtual IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) = 0;

    static constexpr Uid iid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};

protected:
    ~IParameterChanges() = default;
};

/// One event of an event list. This layer does not interpret events, so the payload (note on,
/// note off, …) is kept as raw bytes of the right size and alignment.
struct Event {
    static constexpr uint16 kIsLive = 1 << 0;

    int32 busIndex;
    int32 sampleOffset;
    TQuarterNotes ppqPosition;
    uint16 flags;
    uint16 type;
    alignas(8) uint8 payload[24];
};

static_assert(sizeof(Event) == 48 && alignof(Event) == 8);
static_assert(offsetof(Event, flags) == 16 && offsetof(Event, type) == 18 && offsetof(Event, payload) == 24);

class IEventList : public FUnknown {
public:
    virtual int32 PLUGIN_API getEventCount() = 0;
    virtual tresult PLUGIN_API getEvent(int32 index, Event& e) = 0;
    virtual tresult PLUGIN_API addEvent(Event& e) = 0;

    static constexpr Uid iid{0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44};

protected:
    ~IEventList() = default;
};

} // namespace vst3

#pragma pack(pop)
