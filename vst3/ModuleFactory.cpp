// The module's class factory: its information, the one registered class and the create function.
#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"
#include "effect/CindermillIdentity.h"
#include "vst3/IEffectVST3.h"
#include "vst3/ModuleEntry.h"
#include "vst3/sdk/CPluginFactory.h"
#include "vst3/sdk/Strings.h"
#include "vst3/sdk/UidImage.h"

#include <mutex>

namespace {

using namespace vst3;
namespace identity = cindermill::identity;

// The interface version the module is written against.
constexpr const char* kSdkVersion = "VST 3.6.0";

constexpr Uid kClassId{identity::kClassIdWords[0], identity::kClassIdWords[1], identity::kClassIdWords[2],
                       identity::kClassIdWords[3]};

// The bytes hosts see for the class identifier (other systems, Windows).
static_assert(HasUidImages(kClassId, "F2 AE E7 0D 00 DE 4F 4E 4B 72 65 6C 31 56 33 69",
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
        copyString(record.vendor, identity::kVendorName);
        copyString(record.url, identity::kVendorDomain);
        copyString(record.email, identity::kVendorEmail);
        record.flags = PFactoryInfo::kUnicode;
        return record;
    }();
    return info;
}

const PClassInfo2& ClassInfo() {
    static const PClassInfo2 info = [] {
        PClassInfo2 record{};
        kClassId.copyTo(record.cid);
        record.cardinality = PClassInfo::kManyInstances;
        copyString(record.category, kVstAudioEffectClass);
        copyString(record.name, identity::kProductName);
        record.classFlags = kSimpleModeSupported;
        copyString(record.subCategories, identity::kCategory);
        // The class vendor stays empty: hosts show the factory's vendor.
        copyString(record.version, identity::kVersionText.text);
        copyString(record.sdkVersion, kSdkVersion);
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

// The core of one instance: the effect with its editor, for the binding that holds it.
std::unique_ptr<cindermill::IEffectBase> MakeCore(cindermill::IEffectHost& host) {
    return cindermill::CreateCindermill(host, &cindermill::BuildCindermillEditor);
}

// Builds one effect object with one reference (the caller's), given the context the host gave the
// factory (context is the factory). Construction is serialised across the process: effects built on
// several host threads at once are built one after the other. The effect's reference on the host's
// context is taken after that lock, as no call into the host is made under a lock of ours.
FUnknown* CreateEffect(void* context) {
    static std::mutex creationLock;
    cindermill::IEffectVST3* effect = nullptr;
    try {
        std::lock_guard lock(creationLock);
        effect = new cindermill::IEffectVST3(&MakeCore);
    } catch (...) {
        return nullptr;
    }
    if (const auto* factory = static_cast<const CPluginFactory*>(context)) {
        effect->SetFactoryContext(factory->getHostContext());
    }
    return static_cast<IAudioProcessor*>(effect);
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
        if (!factory->registerClass(&ClassInfo(), &CreateEffect, factory)) {
            factory->release();
            return nullptr;
        }
        return factory;
    } catch (...) {
        return nullptr;
    }
}
