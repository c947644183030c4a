// The module's factory, seen through the exported GetPluginFactory of the built bundle.

#include "tests/vst3/EffectHost.h"
#include "tests/vst3/ManualRunLoop.h"
#include "tools/hostkit/ComponentHandler.h"
#include "tools/hostkit/HostStrings.h"
#include "tools/hostkit/ParameterChanges.h"
#include "tools/hostkit/SystemLibrary.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cindermill::test {
namespace {

using namespace vst3;

// Reports a failed load with the loader's reason. EXPECT does not end the test, so each caller
// asserts on the pointer again before using it.
IPluginFactory* Factory() {
    std::string error;
    IPluginFactory* factory = BundleFactory(error);
    EXPECT_NE(factory, nullptr) << error;
    return factory;
}

TEST(FactoryTest, DescribesTheVendorAndTheOneClass) {
    IPluginFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Marrowline");
    EXPECT_STREQ(info.url, "marrowline.example");
    EXPECT_STREQ(info.email, "support@marrowline.example");
    EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 1);

    PClassInfo basic{};
    ASSERT_EQ(factory->getClassInfo(0, &basic), kResultOk);
    // cid is a raw byte array in the class info, so the comparison goes through matches instead of
    // an equality of two Uid objects.
    EXPECT_TRUE(EffectClassId().matches(basic.cid));
    EXPECT_EQ(basic.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(basic.category, "Audio Module Class");
    EXPECT_STREQ(basic.name, "Cindermill");

    // The newer factory faces are asked for from the same object. The holders give their
    // references back at the end of the test, which the exact counts in the next test rely on.
    auto factory2 = vst3::queryFace<IPluginFactory2>(factory);
    ASSERT_TRUE(factory2);
    PClassInfo2 info2{};
    ASSERT_EQ(factory2->getClassInfo2(0, &info2), kResultOk);
    EXPECT_EQ(info2.classFlags, 2u);
    EXPECT_STREQ(info2.subCategories, "Fx|Distortion");
    // An empty vendor on the class leaves the vendor of the factory info in force for hosts.
    EXPECT_STREQ(info2.vendor, "");
    EXPECT_STREQ(info2.version, "1.1.0");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.6.0");

    auto factory3 = vst3::queryFace<IPluginFactory3>(factory);
    ASSERT_TRUE(factory3);
    PClassInfoW wide{};
    ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
    EXPECT_EQ(Text(wide.name), "Cindermill");
    EXPECT_EQ(Text(wide.version), "1.1.0");
    EXPECT_STREQ(wide.subCategories, "Fx|Distortion");

    // With one class, index 1 is the first invalid one. A missing output pointer must be refused
    // before anything is written through it.
    EXPECT_EQ(factory->getClassInfo(1, &basic), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
}

TEST(FactoryTest, SharesOneFactoryAndExportsOnlyTheEntryFunctions) {
    ASSERT_NE(Factory(), nullptr);
    // The functions hosts of this system call, and the Windows pair, which Linux hosts may call too.
    std::vector<std::string> names = hostkit::system_library::EntryFunctionNames();
    names.insert(names.end(), {"GetPluginFactory", "InitDll", "ExitDll"});
    for (const std::string& name : names) {
        EXPECT_NE(Bundle().Symbol(name.c_str()), nullptr) << name;
    }
    // The name is mangled as GCC and Clang do on Linux; finding it would mean that internal
    // symbols are exported along with the entry functions.
    EXPECT_EQ(Bundle().Symbol("_ZN10cindermill10CindermillC1Ev"), nullptr); // the effect's constructor
    auto getFactory = reinterpret_cast<GetFactoryProc>(Bundle().Symbol("GetPluginFactory"));
    ASSERT_NE(getFactory, nullptr);
    IPluginFactory* first = getFactory();
    IPluginFactory* second = getFactory();
    EXPECT_EQ(first, Bundle().Factory());
    EXPECT_EQ(second, first);
    // The loader's reference and the two just taken.
    EXPECT_EQ(first->addRef(), 4u);
    EXPECT_EQ(first->release(), 3u);
    second->release();
    first->release();
    auto initDll = reinterpret_cast<InitDllProc>(Bundle().Symbol("InitDll"));
    EXPECT_TRUE(initDll());
}

TEST(FactoryTest, RefusesAnUnknownClassAndAnUnknownInterface) {
    IPluginFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    // Differs from the effect's identifier only in its last byte, so a comparison that stops early
    // would accept it.
    const Uid otherClass{0xF2AEE70D, 0x00DE4F4E, 0x4B72656C, 0x31563370};
    // A non-null marker that is never dereferenced: the check for null below passes only if
    // createInstance clears the output when it refuses. It is set again before the second call, as
    // the first has just cleared it.
    void* object = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->createInstance(otherClass, IComponent::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
    object = reinterpret_cast<void*>(0x1);
    // Here the class is right but the effect does not offer the requested interface, which gives
    // the same result code.
    EXPECT_EQ(factory->createInstance(EffectClassId(), IPluginFactory::iid, &object), kNoInterface);
    EXPECT_EQ(object, nullptr);
}

// A host may give the factory a context with the Linux run loop (setHostContext), for plug-ins without an
// editor. An instance whose own context has none keeps a timer on that loop from initialize to terminate,
// and a latency change made while processing is announced when the loop calls it.
TEST(FactoryTest, TheRunLoopOfTheFactorysContextAnnouncesLatencyChangesMadeWhileProcessing) {
    IPluginFactory* factory = Factory();
    ASSERT_NE(factory, nullptr);
    const RefPtr<IPluginFactory3> factory3 = queryFace<IPluginFactory3>(factory);
    ASSERT_TRUE(factory3);
    auto loop = RefPtr<ManualRunLoop>::adopt(new ManualRunLoop());
    auto context = RefPtr<RunLoopContext>::adopt(new RunLoopContext(loop.get()));
    // The context must be in place before the instance is initialised, since that is when the
    // timer is registered on its loop.
    ASSERT_EQ(factory3->setHostContext(context.get()), kResultTrue);
    {
        EffectInstance effect;
        ASSERT_TRUE(effect.CreateInitialized());
        EXPECT_EQ(loop->TimerCount(), 1);
        auto handler =
            RefPtr<hostkit::RecordingComponentHandler>::adopt(new hostkit::RecordingComponentHandler());
        ASSERT_EQ(effect.controller->setComponentHandler(handler.get()), kResultOk);
        ASSERT_EQ(effect.Prepare(48000.0, 512), kResultOk);
        hostkit::ParameterChanges changes;
        changes.AddChange(kLatencyId, 1.0);
        // The change arrives through process, which hosts run on the audio thread, so no restart
        // may be requested from within the call. The count is still 0 afterwards.
        ASSERT_EQ(Flush(*effect.processor, &changes), kResultOk);
        EXPECT_EQ(handler->Count(hostkit::HandlerCall::kRestartComponent), 0);
        loop->Fire();
        // Fired twice so that the count of 1 also shows that a change is announced once and not at
        // every tick.
        loop->Fire();
        EXPECT_EQ(handler->Count(hostkit::HandlerCall::kRestartComponent), 1);
        // Terminated by hand, before the scope ends, so that the removal of the timer is seen as
        // the work of terminate and not of destruction.
        effect.Terminate();
        EXPECT_EQ(loop->TimerCount(), 0);
    }
    // The factory lives for the whole run, so a context left in place would give this test's loop
    // to instances created by later tests.
    factory3->setHostContext(nullptr);
}

} // namespace
} // namespace cindermill::test
