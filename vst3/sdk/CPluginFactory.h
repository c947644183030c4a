#pragma once
// The module's class factory: factory information, the registered classes with their create
// functions, and instance creation.

#include "vst3/sdk/FObject.h"
#include "vst3/sdk/PluginFactory.h"

#include <vector>

namespace vst3 {

class CPluginFactory : public RefCounted<IPluginFactory3> {
public:
    /// Builds one object with one reference (owned by the caller) and returns one of its faces;
    /// null when it cannot be built.
    using CreateFunction = FUnknown* (*)(void* context);
    /// Called at the start of the destructor, so that the module can forget a stored pointer.
    using DestroyHook = void (*)(CPluginFactory* dying);

    /// Copies the record. Reference count 1 (owned by the creator).
    explicit CPluginFactory(const PFactoryInfo& info) noexcept;

    /// Registers a class described by an 8-bit record; its UTF-16 record is derived by widening
    /// each byte. False for a null record or function, or out of memory.
    bool registerClass(const PClassInfo* info, CreateFunction create, void* context = nullptr) noexcept;
    bool registerClass(const PClassInfo2* info, CreateFunction create, void* context = nullptr) noexcept;
    /// A class registered with a UTF-16 record answers only getClassInfoUnicode.
    bool registerClass(const PClassInfoW* info, CreateFunction create, void* context = nullptr) noexcept;

    void setDestroyHook(DestroyHook hook) noexcept { mDestroyHook = hook; }
    /// The context given by setHostContext (on Linux it may offer the run loop), or null.
    FUnknown* getHostContext() const noexcept { return mHostContext.get(); }

    // FUnknown: IPluginFactory, 2, 3 and FUnknown are all this one face.
    tresult PLUGIN_API queryInterface(const TUID interfaceId, void** obj) noexcept override;

    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) noexcept override;
    int32 PLUGIN_API countClasses() noexcept override;
    /// kInvalidArgument for null or a bad index; kResultFalse (record zeroed) for a class
    /// registered with a UTF-16 record.
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) noexcept override;
    /// Creates the class `classId` and asks it for `interfaceId`; the creation reference is
    /// dropped, so the caller holds the only one. kNoInterface for an unknown class, a failed
    /// creation or an interface the object does not answer (the object is then destroyed).
    tresult PLUGIN_API createInstance(FIDString classId, FIDString interfaceId, void** obj) noexcept override;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) noexcept override;
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) noexcept override;
    /// Keeps the context with a reference (null forgets it).
    tresult PLUGIN_API setHostContext(FUnknown* context) noexcept override;

protected:
    ~CPluginFactory() override;

private:
    struct ClassEntry {
        PClassInfo2 info8;
        PClassInfoW info16;
        bool unicodeOnly;
        CreateFunction create;
        void* context;
    };

    const ClassEntry* entryAt(int32 index) const noexcept;
    bool addEntry(const ClassEntry& entry) noexcept;

    PFactoryInfo mFactoryInfo;
    std::vector<ClassEntry> mClasses;
    RefPtr<FUnknown> mHostContext;
    DestroyHook mDestroyHook = nullptr;
};

} // namespace vst3
