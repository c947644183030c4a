/*
 * Describes the binary contract by which a host lists and creates the classes in a plug-in module.
 * The host gets an IPluginFactory from an exported function of type GetFactoryProc, calls
 * countClasses, reads one record per index and hands a record's cid to createInstance. The second
 * and third factory interfaces extend the first by inheritance and offer richer records, which a
 * host reaches by querying for their iid. The records cross a module boundary in memory the caller
 * supplies, so their field order, sizes and offsets must stay as the asserts fix them.
 */
#pragma once
// The class factory interfaces and their records, and the signatures of the module's entry
// functions.

#include "vst3/sdk/FUnknown.h"

#include <cstddef>

// Natural layout whatever packing the including file has set; the asserts below check it.
#pragma pack(push, 16)

namespace vst3 {

struct PFactoryInfo {
    static constexpr int32 kNoFlags = 0;
    static constexpr int32 kClassesDiscardable = 1 << 0;
    static constexpr int32 kLicenseCheck = 1 << 1;
    // Bit 2 is skipped: this flag is 8, not 4. The flags are separate bits, so a factory joins
    // them with |, for example kComponentNonDiscardable | kUnicode gives 8 + 16 = 24.
    static constexpr int32 kComponentNonDiscardable = 1 << 3;
    static constexpr int32 kUnicode = 1 << 4;

    static constexpr int32 kNameSize = 64;
    static constexpr int32 kURLSize = 256;
    static constexpr int32 kEmailSize = 128;

    // The text is stored inline, so the capacity includes the terminating zero: a vendor name has
    // room for 63 bytes of text.
    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags;
};

struct PClassInfo {
    // The largest int32, used as a cardinality that sets no practical limit on the number of
    // instances.
    static constexpr int32 kManyInstances = 0x7FFFFFFF;
    static constexpr int32 kCategorySize = 32;
    static constexpr int32 kNameSize = 64;

    // Sixteen bytes with no alignment need of their own, so cardinality follows at offset 16
    // without padding.
    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
};

/// Class flags of PClassInfo2 / PClassInfoW.
inline constexpr uint32 kDistributable = 1 << 0;
inline constexpr uint32 kSimpleModeSupported = 1 << 1;

/// Categories of class records.
inline constexpr const char8* kVstAudioEffectClass = "Audio Module Class";
inline constexpr const char8* kVstComponentControllerClass = "Component Controller Class";

/// Sub-category texts; a class lists several separated by '|'.
namespace PlugType {
// These texts can be joined further with '|'. "Fx|Delay|Stereo" takes 15 characters and a
// terminator, 16 of the 128 bytes in subCategories.
inline constexpr const char8* kFx = "Fx";
inline constexpr const char8* kFxAnalyzer = "Fx|Analyzer";
inline constexpr const char8* kFxDelay = "Fx|Delay";
inline constexpr const char8* kFxDistortion = "Fx|Distortion";
inline constexpr const char8* kFxDynamics = "Fx|Dynamics";
inline constexpr const char8* kFxEQ = "Fx|EQ";
inline constexpr const char8* kFxFilter = "Fx|Filter";
inline constexpr const char8* kFxMastering = "Fx|Mastering";
inline constexpr const char8* kFxModulation = "Fx|Modulation";
inline constexpr const char8* kFxReverb = "Fx|Reverb";
inline constexpr const char8* kFxTools = "Fx|Tools";
inline constexpr const char8* kInstrument = "Instrument";
inline constexpr const char8* kInstrumentSynth = "Instrument|Synth";
inline constexpr const char8* kMono = "Mono";
inline constexpr const char8* kStereo = "Stereo";
} // namespace PlugType

struct PClassInfo2 {
    static constexpr int32 kVendorSize = 64;
    static constexpr int32 kVersionSize = 64;
    static constexpr int32 kSubCategoriesSize = 128;

    // The fields up to name repeat PClassInfo in the same order and sizes, so both records agree
    // over their first 116 bytes and classFlags starts right after them.
    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];
};

/// The UTF-16 class record; category and sub-categories stay 8-bit.
struct PClassInfoW {
    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    // Still 64 units, but of two bytes each: the name fills 128 bytes, from offset 52 to 180, so
    // classFlags and all later fields sit at other offsets than in PClassInfo2. The two records
    // cannot be cast into each other.
    char16 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[PClassInfo2::kSubCategoriesSize];
    char16 vendor[PClassInfo2::kVendorSize];
    char16 version[PClassInfo2::kVersionSize];
    char16 sdkVersion[PClassInfo2::kVersionSize];
};

// Size and offsets together prove that no padding crept in: 64 + 256 = 320 for email, + 128 = 448
// for flags, + 4 = 452 in total, already a multiple of the alignment 4.
static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4);
static_assert(offsetof(PFactoryInfo, url) == 64 && offsetof(PFactoryInfo, email) == 320);
static_assert(offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4);
static_assert(offsetof(PClassInfo, cardinality) == 16 && offsetof(PClassInfo, category) == 20);
static_assert(offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4);
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120);
static_assert(offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4);
static_assert(offsetof(PClassInfoW, name) == 52 && offsetof(PClassInfoW, classFlags) == 180);
static_assert(offsetof(PClassInfoW, subCategories) == 184 && offsetof(PClassInfoW, vendor) == 312);
static_assert(offsetof(PClassInfoW, version) == 440 && offsetof(PClassInfoW, sdkVersion) == 568);

#pragma pack(pop)

// Calls go through the virtual table, so the order of the virtual methods is part of the contract.
// Reordering them or inserting one would make already built hosts and plug-ins call the wrong
// method.
class IPluginFactory : public FUnknown {
public:
    virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 PLUGIN_API countClasses() = 0;
    virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0;
    /// `classId` and `interfaceId` point at 16 identifier bytes each.
    virtual tresult PLUGIN_API createInstance(FIDString classId, FIDString interfaceId, void** obj) = 0;

    static constexpr Uid iid{0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F};

protected:
    // Protected and not virtual: nobody can delete a factory through this interface, lifetime is
    // left to reference counting, and no destructor entry is added to the virtual table.
    ~IPluginFactory() = default;
};

// Adds its method after the inherited ones, so a pointer to this interface also serves as an
// IPluginFactory.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) = 0;

    // Hides the iid of the base class, so a query made with IPluginFactory2::iid asks for this
    // interface and not for the older one.
    static constexpr Uid iid{0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB};

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    /// On Linux the context may offer the host's run loop.
    virtual tresult PLUGIN_API setHostContext(FUnknown* context) = 0;

    static constexpr Uid iid{0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931};

protected:
    ~IPluginFactory3() = default;
};

/// Signatures of the exported module functions, for hosts that look them up.
using GetFactoryProc = IPluginFactory*(PLUGIN_API*)();
using ModuleEntryProc = bool (*)(void* libraryHandle); // Linux
using ModuleExitProc = bool (*)();                     // Linux
using InitDllProc = bool (*)();                        // Windows
using ExitDllProc = bool (*)();                        // Windows

} // namespace vst3
