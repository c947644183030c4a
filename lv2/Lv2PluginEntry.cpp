// The entry point of the LV2 plug-in library: the descriptor and its functions, which hand every call to
// the instance's binding (IEffectLV2).
#include "lv2/IEffectLV2.h"
#include "lv2/ILv2Module.h"

#include <cstring>
#include <mutex>

namespace cindermill {

namespace {

IEffectLV2* Self(LV2_Handle handle) {
    return static_cast<IEffectLV2*>(handle);
}

// Objects are built one at a time: the editor's shared image and font caches are filled on the way.
std::mutex gCreationMutex;

LV2_Handle Instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char* /*bundlePath*/,
                       const LV2_Feature* const* features) {
    const int channels = descriptor != nullptr ? Lv2ChannelsOf(descriptor->URI) : 0;
    if (channels == 0) {
        return nullptr;
    }
    try {
        std::unique_ptr<IEffectLV2> effect;
        {
            std::lock_guard lock(gCreationMutex);
            effect = CreateLv2Effect();
        }
        if (!effect || !effect->InstantiatePlugin(sampleRate, features, Lv2Identity().stateKey, channels)) {
            return nullptr;
        }
        return effect.release();
    } catch (...) {
        return nullptr;
    }
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data) {
    Self(handle)->ConnectPort(port, data);
}

void Activate(LV2_Handle handle) {
    Self(handle)->Activate();
}

void Run(LV2_Handle handle, uint32_t frames) {
    Self(handle)->Run(frames);
}

void Deactivate(LV2_Handle handle) {
    Self(handle)->Deactivate();
}

void Cleanup(LV2_Handle handle) {
    delete Self(handle);
}

LV2_State_Status Save(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                      uint32_t /*flags*/, const LV2_Feature* const* /*features*/) {
    return Self(handle)->SaveLv2State(store, state);
}

LV2_State_Status Restore(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                         uint32_t /*flags*/, const LV2_Feature* const* /*features*/) {
    return Self(handle)->RestoreLv2State(retrieve, state);
}

const LV2_State_Interface kStateInterface = {Save, Restore};

const void* ExtensionData(const char* uri) {
    return uri != nullptr && std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

} // namespace

} // namespace cindermill

// LV2_SYMBOL_EXPORT gives the entry C linkage and default visibility.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    using namespace cindermill;
    // The stereo plug-in, then the mono one.
    static const LV2_Descriptor descriptors[] = {
        {Lv2Identity().pluginUri.c_str(), Instantiate, ConnectPort, Activate, Run, Deactivate, Cleanup,
         ExtensionData},
        {Lv2Identity().monoPluginUri.c_str(), Instantiate, ConnectPort, Activate, Run, Deactivate, Cleanup,
         ExtensionData},
    };
    return index < 2 ? &descriptors[index] : nullptr;
}
