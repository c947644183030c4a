/*
 * Holds the registered classes in a list, describes them to the host by index and builds instances
 * by class id. The registerClass overloads all end in addEntry, and 8-bit registrations prepare
 * both records up front, so later queries only copy. The list has no lock, so registration must
 * not overlap with queries or creation on another thread.
 */
#include "vst3/sdk/CPluginFactory.h"

#include <cstring>

namespace vst3 {

namespace {

/// Widens a fixed 8-bit field that need not hold a terminator; the last unit stays zero.
template <std::size_t N, std::size_t M>
void widenField(char16 (&dest)[N], const char8 (&source)[M]) noexcept {
    // Equal lengths let the one loop bound below cover reads from the source as well.
    static_assert(N == M);
    std::memset(dest, 0, sizeof(dest));
    // With N = 4, the unterminated bytes "abcd" become a, b, c, 0.
    for (std::size_t i = 0; i + 1 < N && source[i] != 0; ++i) {
        // Going through unsigned char avoids sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9
        // where char is signed.
        dest[i] = static_cast<char16>(static_cast<unsigned char>(source[i]));
    }
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) noexcept : mFactoryInfo(info) {}

CPluginFactory::~CPluginFactory() {
    // Members are destroyed only after this body, so the hook still sees the class list and host
    // context intact.
    if (mDestroyHook != nullptr) {
        mDestroyHook(this);
    }
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID interfaceId, void** obj) noexcept {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    if (IPluginFactory::iid.matches(interfaceId) || IPluginFactory2::iid.matches(interfaceId) ||
        IPluginFactory3::iid.matches(interfaceId) || FUnknown::iid.matches(interfaceId)) {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    return refuseInterface(obj);
}

bool CPluginFactory::addEntry(const ClassEntry& entry) noexcept {
    // An exception leaving a noexcept function would end the process. When push_back runs out of
    // memory the list stays as it was.
    try {
        mClasses.push_back(entry);
    } catch (...) {
        return false;
    }
    return true;
}

bool CPluginFactory::registerClass(const PClassInfo* info, CreateFunction create, void* context) noexcept {
    if (info == nullptr) {
        return false;
    }
    // Relies on PClassInfo matching the leading bytes of PClassInfo2. Whatever lies beyond them
    // stays zero, so text there widens to empty strings. A null create function is refused by the
    // overload called last.
    PClassInfo2 info2{};
    std::memcpy(&info2, info, sizeof(PClassInfo));
    return registerClass(&info2, create, context);
}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction create, void* context) noexcept {
    if (info == nullptr || create == nullptr) {
        return false;
    }
    ClassEntry entry{};
    entry.info8 = *info;
    PClassInfoW& wide = entry.info16;
    std::memcpy(wide.cid, info->cid, sizeof(TUID));
    wide.cardinality = info->cardinality;
    // Both category fields stay 8-bit in the UTF-16 record, so they are copied as bytes instead of
    // widened.
    std::memcpy(wide.category, info->category, sizeof(wide.category));
    widenField(wide.name, info->name);
    wide.classFlags = info->classFlags;
    std::memcpy(wide.subCategories, info->subCategories, sizeof(wide.subCategories));
    widenField(wide.vendor, info->vendor);
    widenField(wide.version, info->version);
    widenField(wide.sdkVersion, info->sdkVersion);
    entry.create = create;
    entry.context = context;
    return addEntry(entry);
}

bool CPluginFactory::registerClass(const PClassInfoW* info, CreateFunction create, void* context) noexcept {
    if (info == nullptr || create == nullptr) {
        return false;
    }
    ClassEntry entry{};
    entry.info16 = *info;
    // info8 remains all zero here; this flag keeps the 8-bit queries from reporting it as a real
    // record.
    entry.unicodeOnly = true;
    entry.create = create;
    entry.context = context;
    return addEntry(entry);
}

// The pointer goes into the vector, so a later registration may invalidate it; use it at once.
// With three classes, 0 to 2 are valid, while -1 and 3 give null.
const CPluginFactory::ClassEntry* CPluginFactory::entryAt(int32 index) const noexcept {
    if (index < 0 || static_cast<std::size_t>(index) >= mClasses.size()) {
        return nullptr;
    }
    return &mClasses[static_cast<std::size_t>(index)];
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) noexcept {
    if (info == nullptr) {
        return kInvalidArgument;
    }
    *info = mFactoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() noexcept {
    return static_cast<int32>(mClasses.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) noexcept {
    const ClassEntry* entry = entryAt(index);
    if (info == nullptr || entry == nullptr) {
        return kInvalidArgument;
    }
    if (entry->unicodeOnly) {
        *info = PClassInfo{};
        return kResultFalse;
    }
    // Copies only the leading part of the larger record, the reverse of the copy made at
    // registration.
    std::memcpy(info, &entry->info8, sizeof(PClassInfo));
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) noexcept {
    const ClassEntry* entry = entryAt(index);
    if (info == nullptr || entry == nullptr) {
        return kInvalidArgument;
    }
    if (entry->unicodeOnly) {
        *info = PClassInfo2{};
        return kResultFalse;
    }
    *info = entry->info8;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) noexcept {
    const ClassEntry* entry = entryAt(index);
    if (info == nullptr || entry == nullptr) {
        return kInvalidArgument;
    }
    *info = entry->info16;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString classId, FIDString interfaceId,
                                                  void** obj) noexcept {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    *obj = nullptr;
    if (classId == nullptr || interfaceId == nullptr) {
        return kInvalidArgument;
    }
    // Registration does not check for duplicate ids; the first entry that matches decides the
    // result, even when its creation fails.
    for (const ClassEntry& entry : mClasses) {
        // Compares against info16 because both kinds of registration fill it, whereas info8.cid is
        // zero for UTF-16 ones.
        if (!isSameUid(entry.info16.cid, classId)) {
            continue;
        }
        FUnknown* object = nullptr;
        try {
            object = entry.create(entry.context);
        } catch (...) {
            object = nullptr;
        }
        if (object == nullptr) {
            return kNoInterface;
        }
        void* face = nullptr;
        const tresult result = object->queryInterface(interfaceId, &face);
        // On success the count goes from 1 to 2 in queryInterface and back to 1 here; on refusal
        // it drops from 1 to 0.
        object->release();
        if (result != kResultOk || face == nullptr) {
            return kNoInterface;
        }
        *obj = face;
        return kResultOk;
    }
    return kNoInterface;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context) noexcept {
    // The new reference is taken before the old one is dropped, so passing the current context
    // again cannot release it in between.
    mHostContext = RefPtr<FUnknown>(context);
    return kResultTrue;
}

} // namespace vst3
