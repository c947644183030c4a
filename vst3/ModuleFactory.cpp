// The module's class factory: its information, the one registered class and the create function.
#include "effect/Cindermill.h"
#include "vst3/ModuleEntry.h"
#include "vst3/PluginIdentity.h"
#include "vst3/VendorInfo.h"
#include "vst3/sdk/CPluginFactory.h"
#include "vst3/sdk/Strings.h"
#include "vst3/sdk/UidImage.h"

#include <mutex>

namespace {

using namespace vst3;

// The bytes hosts see for the class identifier (other systems, Windows).
static_assert(HasUidImages(cindermill::kProcessorClassId, "F2 AE E7 0D 00 DE 4F 4E 4B 72 65 6C 31 56 33 69",
                           "0D E7 AE F2 DE 00 4E 4F 4B 72 65 6C 31 56 33 69"));

// Guards the recorded factory. Recursive because a factory that fails to register its class is
// released, and its destruction clears the record, while the lock is held.
std::recursive_mutex& FactoryMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

CPluginFactory* gFactory = nullptr;

const PFactoryInfo& FactoryInfo() {
    static const PFactoryInfo info = [] {
        PFactoryInfo record{};
        copyString(record.vendor, cindermill::kVendorName);
        copyString(record.url, cindermill::kVendorUrl);
        copyString(record.email, cindermill::kVendorEmail);
        record.flags = PFactoryInfo::kUnicode;
        return record;
    }();
    return info;
}

const PClassInfo2& ClassInfo() {
    static const PClassInfo2 info = [] {
        PClassInfo2 record{};
        cindermill::kProcessorClassId.copyTo(record.cid);
        record.cardinality = PClassInfo::kManyInstances;
        copyString(record.category, kVstAudioEffectClass);
        copyString(record.name, cindermill::kPluginName);
        record.classFlags = kSimpleModeSupported;
        copyString(record.subCategories, cindermill::kPluginSubCategories);
        // The class vendor stays empty: hosts show the factory's vendor.
        copyString(record.version, cindermill::kPluginVersion);
        copyString(record.sdkVersion, cindermill::kPluginSdkVersion);
        return record;
    }();
    return info;
}

void ForgetFactory(CPluginFactory* dying) noexcept {
    std::lock_guard lock(FactoryMutex());
    if (gFactory == dying) {
        gFactory = nullptr;
    }
}

// Builds one effect object with one reference (the caller's). Construction is serialised across the
// process: effects built on several host threads at once are built one after the other.
FUnknown* CreateEffect(void* /*context*/) {
    static std::mutex creationLock;
    try {
        std::lock_guard lock(creationLock);
        auto* effect = new cindermill::Cindermill();
        return static_cast<IAudioProcessor*>(effect);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

IPluginFactory* PLUGIN_API GetPluginFactory() {
    try {
        std::lock_guard lock(FactoryMutex());
        if (gFactory != nullptr) {
            gFactory->addRef();
            return gFactory;
        }
        auto* factory = new CPluginFactory(FactoryInfo());
        factory->setDestroyHook(&ForgetFactory);
        gFactory = factory;
        if (!factory->registerClass(&ClassInfo(), &CreateEffect, nullptr)) {
            factory->release();
            return nullptr;
        }
        return factory;
    } catch (...) {
        return nullptr;
    }
}
