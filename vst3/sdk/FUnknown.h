#pragma once
// The root interface and the plug-in base interface.
//
// Rules for every interface of this layer: only pure virtual methods in the documented order, no
// data, no overloads, no virtual destructor (it would add vtable slots). The protected
// non-virtual destructor only stops deletion through an interface pointer. Every interface has
// its identifier as the static member `iid`; name method parameters otherwise (`interfaceId`) to
// keep them from shadowing it.

#include "vst3/sdk/Uid.h"

namespace vst3 {

class FUnknown {
public:
    /// On a match: adds a reference, stores the face in `*obj`, returns kResultOk.
    /// Otherwise stores null and returns kNoInterface.
    virtual tresult PLUGIN_API queryInterface(const TUID interfaceId, void** obj) = 0;
    /// Returns the new reference count.
    virtual uint32 PLUGIN_API addRef() = 0;
    /// Returns the new reference count; the object destroys itself at 0.
    virtual uint32 PLUGIN_API release() = 0;

    static constexpr Uid iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};

protected:
    ~FUnknown() = default;
};

class IPluginBase : public FUnknown {
public:
    /// `context` is the host context (offers IHostApplication). Anything but kResultOk makes the
    /// host release the object without calling terminate.
    virtual tresult PLUGIN_API initialize(FUnknown* context) = 0;
    /// Releases every host interface.
    virtual tresult PLUGIN_API terminate() = 0;

    static constexpr Uid iid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};

protected:
    ~IPluginBase() = default;
};

} // namespace vst3
