// One created object: its faces, initialisation and termination, and its processing context needs.

#include "tests/vst3/EffectHost.h"
#include "vst3/sdk/Messages.h"
#include "vst3/sdk/PlugView.h"
#include "vst3/sdk/ProcessContext.h"

#include <gtest/gtest.h>

namespace cindermill::test {
namespace {

using namespace vst3;

// The temporary reference is given back on return, so the pointer is valid only while the caller
// holds another face. Here it serves for comparison: COM identity requires every face to answer
// FUnknown with the same pointer.
FUnknown* Identity(FUnknown* face) {
    auto unknown = vst3::queryFace<FUnknown>(face);
    return unknown.get();
}

TEST(InstanceTest, FacesShareOneObjectAndOneCount) {
    EffectInstance effect;
    ASSERT_TRUE(effect.Create());
    FUnknown* object = Identity(effect.component.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Identity(effect.processor.get()), object);
    EXPECT_EQ(Identity(effect.controller.get()), object);
    EXPECT_EQ(Identity(effect.units.get()), object);
    auto fromController = vst3::queryFace<IUnitInfo>(effect.controller.get());
    EXPECT_EQ(fromController.get(), effect.units.get());
    // These two temporaries release their references at the end of each statement, so they don't
    // enter the count checked below.
    EXPECT_TRUE(vst3::queryFace<IEditController2>(effect.units.get()));
    EXPECT_TRUE(vst3::queryFace<IPluginBase>(effect.units.get()));

    // Five faces held (fromController included), plus one for the call itself.
    EXPECT_EQ(effect.component->addRef(), 6u);
    // Released through another face than the one that took the reference: a count kept per face
    // would not answer 5 here. It also balances the addRef, so the object can still be destroyed.
    EXPECT_EQ(effect.units->release(), 5u);

    // Starts non-null so the check below proves that a refused query writes null. The value is
    // never dereferenced.
    void* face = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(effect.component->queryInterface(IConnectionPoint::iid, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
    // The object does answer IComponent, so only the null result pointer can cause this refusal.
    EXPECT_EQ(effect.component->queryInterface(IComponent::iid, nullptr), kInvalidArgument);

    auto requirements = vst3::queryFace<IProcessContextRequirements>(effect.component.get());
    ASSERT_TRUE(requirements);
    // The whole mask is compared, so asking for one context field more or fewer fails here.
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0x4DCu);

    // Component and controller are one object, so there is no separate controller class to name.
    TUID controllerId{};
    EXPECT_EQ(effect.component->getControllerClassId(controllerId), kNotImplemented);
}

TEST(InstanceTest, InitializesOnceAndAgainAfterTerminate) {
    EffectInstance effect;
    ASSERT_TRUE(effect.CreateInitialized());
    EXPECT_EQ(effect.controller->getParameterCount(), 11);
    EXPECT_EQ(effect.component->getBusCount(kAudio, kInput), 1);

    // Through the other face: refused, nothing doubled.
    EXPECT_EQ(effect.controller->initialize(static_cast<IHostApplication*>(effect.host.get())), kResultFalse);
    EXPECT_EQ(effect.controller->getParameterCount(), 11);
    EXPECT_EQ(effect.component->getBusCount(kAudio, kOutput), 1);

    // Terminate has to empty both lists; if the next initialize appended to leftovers, it would
    // show 22 parameters instead of 11.
    EXPECT_EQ(effect.component->terminate(), kResultOk);
    EXPECT_EQ(effect.controller->getParameterCount(), 0);
    EXPECT_EQ(effect.component->getBusCount(kAudio, kInput), 0);

    EXPECT_EQ(effect.component->initialize(nullptr), kResultOk);
    EXPECT_EQ(effect.controller->getParameterCount(), 11);
    // Without a context to remember, a second initialize is still refused and doubles nothing.
    EXPECT_EQ(effect.controller->initialize(nullptr), kResultFalse);
    EXPECT_EQ(effect.controller->getParameterCount(), 11);
    EXPECT_EQ(effect.component->getBusCount(kAudio, kOutput), 1);
    // Counts alone don't show that the second life works, so it also has to process a block.
    ASSERT_EQ(effect.Prepare(48000.0, 256), kResultOk);
    const Stereo output = RunBlock(*effect.processor, TestSignal(256, 48000.0));
    EXPECT_EQ(output.Frames(), 256u);
}

TEST(InstanceTest, AnswersFixedQueries) {
    EffectInstance effect;
    ASSERT_TRUE(effect.CreateInitialized());
    EXPECT_EQ(effect.processor->getLatencySamples(), static_cast<uint32>(kLatency));
    EXPECT_EQ(effect.processor->getTailSamples(), kNoTail);
    EXPECT_EQ(effect.component->setIoMode(kSimple), kNotImplemented);
    EXPECT_EQ(effect.component->setActive(1), kResultOk);
    EXPECT_EQ(effect.component->setActive(0), kResultOk);
    // createView hands over a reference; adopt takes it without adding one, so the view is
    // released at the end of this statement.
    EXPECT_TRUE(vst3::RefPtr<vst3::IPlugView>::adopt(effect.controller->createView("editor")));
    EXPECT_EQ(effect.controller->createView(nullptr), nullptr);
    auto controller2 = vst3::queryFace<IEditController2>(effect.controller.get());
    ASSERT_TRUE(controller2);
    // Zero turns onlyCheck off: the call asks to open the window, not whether one exists.
    EXPECT_EQ(controller2->openHelp(0), kResultFalse);
    EXPECT_EQ(controller2->openAboutBox(0), kResultFalse);
    EXPECT_EQ(controller2->setKnobMode(kLinearMode), kResultOk);
}

} // namespace
} // namespace cindermill::test
