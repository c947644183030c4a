#pragma once
// Host objects whose lifetime their owner decides (a member, a stack variable, an element of a
// container), such as the parameter changes of one block. Heap host objects use vst3::ComObject.

#include "vst3/sdk/FObject.h"

namespace cindermill::hostkit {

// Answers the listed interfaces and FUnknown like vst3::ComObject and counts references, but the last
// release never destroys it. The owner must outlive every use by the plug-in.
template <class... Faces>
class EmbeddedHostObject : public vst3::ComObject<Faces...> {
public:
    ~EmbeddedHostObject() override = default;

    vst3::uint32 PLUGIN_API release() noexcept override { return this->dropReference(); }
};

} // namespace cindermill::hostkit
