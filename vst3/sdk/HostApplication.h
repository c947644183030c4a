#pragma once
// Interfaces of the host context handed to initialize.

#include "vst3/sdk/FUnknown.h"

namespace vst3 {

class IHostApplication : public FUnknown {
public:
    /// The host's name, UTF-16.
    virtual tresult PLUGIN_API getName(String128 name) = 0;
    /// Host-created objects such as IMessage.
    virtual tresult PLUGIN_API createInstance(TUID classId, TUID interfaceId, void** obj) = 0;

    static constexpr Uid iid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};

protected:
    ~IHostApplication() = default;
};

/// Optional: tells whether the host uses a given plug-in interface.
class IPlugInterfaceSupport : public FUnknown {
public:
    virtual tresult PLUGIN_API isPlugInterfaceSupported(const TUID interfaceId) = 0;

    static constexpr Uid iid{0x4FB58B9E, 0x9EAA4E0F, 0xAB361C1C, 0xCCB56FEA};

protected:
    ~IPlugInterfaceSupport() = default;
};

} // namespace vst3
