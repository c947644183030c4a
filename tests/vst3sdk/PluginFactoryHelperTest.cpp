// Class records, instance creation and lifetime of the class factory.

#include "tools/hostkit/HostApplication.h"
#include "vst3/sdk/CPluginFactory.h"
#include "vst3/sdk/SingleComponentEffect.h"
#include "vst3/sdk/Strings.h"
#include "vst3/sdk/Vst3.h"

#include <cstring>
#include <gtest/gtest.h>

namespace vst3 {
namespace {

// Registered by the fixture for each test of PluginFactoryHelperTest; kUnknownId below is not
// registered, so asking for it takes the path for an unknown class.
const Uid kClassId(0xF2AEE70D, 0x00DE4F4E, 0x4B72656C, 0x31563369);
const Uid kUnknownId(1, 2, 3, 4);
const Uid kWideId(5, 6, 7, 8);
const Uid kThrowingId(9, 9, 9, 9);

// Counts the calls of createEffect. Its address also serves as the context pointer given to
// registerClass, so createEffect can check that the factory hands the context back unchanged.
int gCreated = 0;

FUnknown* createEffect(void* context) {
    ++gCreated;
    EXPECT_EQ(context, &gCreated);
    // The effect has several interface bases, so a direct conversion to FUnknown would be
    // ambiguous; the cast picks the audio processor's. The new object starts with one reference,
    // which goes to the caller.
    return static_cast<IAudioProcessor*>(new SingleComponentEffect);
}

FUnknown* createNothing(void*) {
    return nullptr;
}

FUnknown* createThrowing(void*) {
    // An int is not derived from std::exception, so a handler for that type alone would let it
    // through createInstance.
    throw 42;
}

PClassInfo2 effectClass() {
    // Zeroes the whole record. Fields not set here, such as the vendor, stay zero, and the
    // byte-wise comparison in ClassRecordsInAllThreeForms depends on that.
    PClassInfo2 info{};
    kClassId.copyTo(info.cid);
    info.cardinality = PClassInfo::kManyInstances;
    copyString(info.category, kVstAudioEffectClass);
    copyString(info.name, "Cindermill");
    info.classFlags = kSimpleModeSupported;
    copyString(info.subCategories, PlugType::kFxDistortion);
    copyString(info.version, "1.0.3");
    copyString(info.sdkVersion, "VST 3.6.0");
    return info;
}

class PluginFactoryHelperTest : public ::testing::Test {
protected:
    PluginFactoryHelperTest() {
        PFactoryInfo info{};
        copyString(info.vendor, "Marrowline");
        copyString(info.url, "example.com");
        info.flags = PFactoryInfo::kUnicode;
        factory = new CPluginFactory(info);
        const PClassInfo2 record = effectClass();
        // The record is a local that dies with this constructor while the tests read the class
        // later, so the factory has to keep its own copy.
        EXPECT_TRUE(factory->registerClass(&record, createEffect, &gCreated));
        // The counter is global and outlives a single fixture, so counts left by an earlier test
        // are cleared here.
        gCreated = 0;
    }
    // Gives back the reference that came with new. A test that takes further references has to
    // release them itself, or the factory outlives the fixture.
    ~PluginFactoryHelperTest() override {
        if (factory != nullptr) {
            factory->release();
        }
    }
    CPluginFactory* factory;
};

TEST_F(PluginFactoryHelperTest, AnswersTheFactoryFacesAsOnePointer) {
    const char* faces[] = {IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid, FUnknown::iid};
    for (const char* iid : faces) {
        void* face = nullptr;
        ASSERT_EQ(factory->queryInterface(iid, &face), kResultOk);
        // The three factory versions and FUnknown share one address, so a host may keep a single
        // pointer whichever version it asked for.
        EXPECT_EQ(face, static_cast<IPluginFactory3*>(factory));
    }
    // One reference from the constructor plus one for each of the four successful queries makes 5;
    // the loop below returns to 1.
    EXPECT_EQ(factory->getRefCount(), 5u);
    for (int i = 0; i < 4; ++i) {
        factory->release();
    }
    // Starts non-null so that the null written on refusal can be seen.
    void* face = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->queryInterface(IComponent::iid, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
}

TEST_F(PluginFactoryHelperTest, ClassRecordsInAllThreeForms) {
    PFactoryInfo info{};
    EXPECT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Marrowline");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
    EXPECT_EQ(factory->countClasses(), 1);

    PClassInfo basic{};
    ASSERT_EQ(factory->getClassInfo(0, &basic), kResultOk);
    EXPECT_TRUE(kClassId.matches(basic.cid));
    EXPECT_EQ(basic.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(basic.category, "Audio Module Class");
    EXPECT_STREQ(basic.name, "Cindermill");

    PClassInfo2 second{};
    ASSERT_EQ(factory->getClassInfo2(0, &second), kResultOk);
    const PClassInfo2 expected = effectClass();
    // Compares the whole record, so a field that was dropped or altered on the way through the
    // factory shows up even if it has no check of its own.
    EXPECT_EQ(std::memcmp(&second, &expected, sizeof(PClassInfo2)), 0);

    PClassInfoW wide{};
    ASSERT_EQ(factory->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_TRUE(kClassId.matches(wide.cid));
    EXPECT_STREQ(wide.category, "Audio Module Class");
    EXPECT_STREQ(wide.subCategories, "Fx|Distortion");
    EXPECT_EQ(std::u16string_view(wide.name), u"Cindermill");
    EXPECT_EQ(std::u16string_view(wide.version), u"1.0.3");
    EXPECT_EQ(std::u16string_view(wide.sdkVersion), u"VST 3.6.0");
    // The class record left its vendor empty, and the factory's own vendor "Marrowline" is not
    // filled in for it.
    EXPECT_EQ(wide.vendor[0], 0);
    EXPECT_EQ(wide.classFlags, kSimpleModeSupported);

    // With one class registered, 0 is the sole valid index; -1 and 1 are the nearest values
    // outside on either side.
    for (int32 index : {-1, 1}) {
        EXPECT_EQ(factory->getClassInfo(index, &basic), kInvalidArgument);
        EXPECT_EQ(factory->getClassInfo2(index, &second), kInvalidArgument);
        EXPECT_EQ(factory->getClassInfoUnicode(index, &wide), kInvalidArgument);
    }
    EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo2(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfoUnicode(0, nullptr), kInvalidArgument);
}

TEST_F(PluginFactoryHelperTest, WideningFillsFieldsAndKeepsTheLastUnitZero) {
    PClassInfo2 record = effectClass();
    // Flipping one bit gives this record another class id than the one the fixture registered. As
    // the second registration it gets index 1.
    record.cid[0] ^= 1;
    std::memset(record.name, 'n', sizeof(record.name)); // no terminator inside the field
    record.vendor[0] = static_cast<char>(0xE9);
    ASSERT_TRUE(factory->registerClass(&record, createEffect, &gCreated));
    PClassInfoW wide{};
    ASSERT_EQ(factory->getClassInfoUnicode(1, &wide), kResultOk);
    // The 8-bit name fills its field with 'n'; the wide copy takes 63 of them and keeps its last
    // unit as the terminator.
    EXPECT_EQ(std::u16string_view(wide.name), std::u16string(63, u'n'));
    // The byte has to widen as unsigned: 0xE9 becomes 0x00E9, whereas sign extension of a signed
    // char would give 0xFFE9.
    EXPECT_EQ(wide.vendor[0], u'\u00e9') << "bytes widen to the same code point";
    EXPECT_EQ(wide.vendor[1], 0);
}

TEST_F(PluginFactoryHelperTest, CreateInstanceHandsOverTheOnlyReference) {
    void* face = nullptr;
    ASSERT_EQ(factory->createInstance(kClassId, IEditController::iid, &face), kResultOk);
    EXPECT_EQ(gCreated, 1);
    auto* controller = static_cast<IEditController*>(face);
    void* component = nullptr;
    ASSERT_EQ(controller->queryInterface(IComponent::iid, &component), kResultOk);
    // The query for IComponent raised the count from 1 to 2, so this release answers 1. Had
    // createInstance kept the creation reference, the answer would be 2.
    EXPECT_EQ(static_cast<IComponent*>(component)->release(), 1u) << "one reference, owned by the caller";
    EXPECT_EQ(controller->release(), 0u);

    struct Case {
        const char* name;
        const char* cid;
        const char* iid;
    };
    const Case failures[] = {{"unknown class", kUnknownId, IComponent::iid},
                             {"unanswered interface", kClassId, IConnectionPoint::iid}};
    for (const Case& c : failures) {
        face = reinterpret_cast<void*>(1);
        EXPECT_EQ(factory->createInstance(c.cid, c.iid, &face), kNoInterface) << c.name;
        EXPECT_EQ(face, nullptr) << c.name;
    }
    // One call came from the successful creation above and one from the unanswered interface. The
    // unknown class never reaches a create function.
    EXPECT_EQ(gCreated, 2) << "the object for the unanswered interface was built (and destroyed again)";
    EXPECT_EQ(factory->createInstance(nullptr, IComponent::iid, &face), kInvalidArgument);
    EXPECT_EQ(factory->createInstance(kClassId, IComponent::iid, nullptr), kInvalidArgument);
}

TEST_F(PluginFactoryHelperTest, FailingCreateFunctionsAndUnicodeOnlyClasses) {
    PClassInfoW wide{};
    kWideId.copyTo(wide.cid);
    widen(wide.name, "Wide");
    // The fixture's class has index 0, this one gets 1 and the throwing one 2. The two refused
    // registrations below leave the count at 3.
    EXPECT_TRUE(factory->registerClass(&wide, createNothing));
    PClassInfo2 throwing = effectClass();
    kThrowingId.copyTo(throwing.cid);
    EXPECT_TRUE(factory->registerClass(&throwing, createThrowing));
    EXPECT_FALSE(factory->registerClass(&throwing, nullptr));
    // The cast selects one overload of registerClass; a bare nullptr would fit several record
    // types.
    EXPECT_FALSE(factory->registerClass(static_cast<const PClassInfo*>(nullptr), createNothing));
    ASSERT_EQ(factory->countClasses(), 3);

    PClassInfo2 second;
    // A non-zero pattern shows that the record is cleared even though the call answers
    // kResultFalse.
    std::memset(&second, 0x55, sizeof(second));
    EXPECT_EQ(factory->getClassInfo2(1, &second), kResultFalse);
    EXPECT_EQ(second.name[0], 0) << "a UTF-16-only class gives a zeroed 8-bit record";
    PClassInfoW back{};
    ASSERT_EQ(factory->getClassInfoUnicode(1, &back), kResultOk);
    EXPECT_EQ(std::u16string_view(back.name), u"Wide");

    void* face = reinterpret_cast<void*>(1);
    // A create function that returns null and one that throws look the same to the host:
    // kNoInterface and a null pointer.
    EXPECT_EQ(factory->createInstance(kWideId, FUnknown::iid, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(factory->createInstance(kThrowingId, FUnknown::iid, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
}

// Plays the part of a module's pointer to its factory. It is global because the hook below
// captures nothing and has no other way to reach it.
CPluginFactory* gRecorded = nullptr;

TEST(FactoryLifetimeTest, DestroyHookLetsTheModuleForgetTheFactory) {
    gRecorded = new CPluginFactory(PFactoryInfo{});
    gRecorded->setDestroyHook([](CPluginFactory* dying) {
        // The comparison keeps the hook from clearing the pointer if it has meanwhile been set to
        // another factory.
        if (gRecorded == dying) {
            gRecorded = nullptr;
        }
    });
    auto* context = new cindermill::hostkit::HostApplication("Test Host");
    EXPECT_EQ(gRecorded->setHostContext(context), kResultTrue);
    // One reference belongs to the test and one to the factory.
    EXPECT_EQ(context->getRefCount(), 2u);
    gRecorded->addRef();
    EXPECT_EQ(gRecorded->release(), 1u);
    EXPECT_NE(gRecorded, nullptr);
    // The last release runs the hook, which sets gRecorded to null, so the pointer must not be
    // used after this line. The earlier release, from 2 to 1, left it alone.
    EXPECT_EQ(gRecorded->release(), 0u);
    EXPECT_EQ(gRecorded, nullptr);
    EXPECT_EQ(context->getRefCount(), 1u) << "the host context is released with the factory";
    context->release();
}

} // namespace
} // namespace vst3
