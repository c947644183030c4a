// The object of the LV2 plug-in library: the effect in a core, without an editor.
#include "effect/Cindermill.h"
#include "lv2/IEffectLV2.h"
#include "lv2/ILv2Module.h"

namespace cindermill {

namespace {

std::unique_ptr<IEffectBase> MakeCore(IEffectHost& host) {
    return CreateCindermill(host);
}

} // namespace

std::unique_ptr<IEffectLV2> CreateLv2Effect() {
    try {
        return std::make_unique<IEffectLV2>(&MakeCore);
    } catch (...) {
        return nullptr;
    }
}

} // namespace cindermill
