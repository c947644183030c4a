/*
 * Gives a plug-in the host's name as UTF-16 and declines every request to create an object.
 */
#include "tools/hostkit/HostApplication.h"

#include "tools/hostkit/HostStrings.h"

namespace cindermill::hostkit {

vst3::tresult PLUGIN_API HostApplication::getName(vst3::String128 name) noexcept {
    if (name == nullptr) {
        return vst3::kInvalidArgument;
    }
    ToUtf16(mName, name, 128);
    return vst3::kResultOk;
}

vst3::tresult PLUGIN_API HostApplication::createInstance(vst3::TUID /*classId*/, vst3::TUID /*interfaceId*/,
                                                         void** obj) noexcept {
    // Cleared before the refusal, so that a caller that ignores the result finds null, not a stale
    // pointer.
    if (obj != nullptr) {
        *obj = nullptr;
    }
    return vst3::kResultFalse;
}

} // namespace cindermill::hostkit
