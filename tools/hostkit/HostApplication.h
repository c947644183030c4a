#pragma once
// The host context handed to a plug-in's initialize: it tells the host's name.

#include "vst3/sdk/FObject.h"
#include "vst3/sdk/HostApplication.h"

#include <string>
#include <string_view>

namespace cindermill::hostkit {

inline constexpr std::string_view kDefaultHostName = "Cindermill Host";

class HostApplication : public vst3::ComObject<vst3::IHostApplication> {
public:
    explicit HostApplication(std::string_view name = kDefaultHostName) : mName(name) {}

    // The name, UTF-16, cut to 127 units. kInvalidArgument for null.
    vst3::tresult PLUGIN_API getName(vst3::String128 name) noexcept override;
    // This host creates no objects for plug-ins (no messages: it runs single-component effects only).
    vst3::tresult PLUGIN_API createInstance(vst3::TUID classId, vst3::TUID interfaceId,
                                            void** obj) noexcept override;

    [[nodiscard]] const std::string& Name() const { return mName; }

private:
    std::string mName;
};

} // namespace cindermill::hostkit
