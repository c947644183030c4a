// Reference counting, interface queries and the default behaviour of the single-component
// effect.

#include "vst3/sdk/SingleComponentEffect.h"

#include "tools/hostkit/ComponentHandler.h"
#include "tools/hostkit/HostApplication.h"
#include "vst3/sdk/Vst3.h"

#include <gtest/gtest.h>

namespace vst3 {
namespace {

using cindermill::hostkit::HandlerCall;
using cindermill::hostkit::HostApplication;
using cindermill::hostkit::RecordingComponentHandler;

/// Reports its destruction, so that the tests can see the last release.
class Effect : public SingleComponentEffect {
public:
    // Keeps a reference to the caller's flag, which therefore has to outlive the effect.
    explicit Effect(bool& destroyed) : mDestroyed(destroyed) {}

protected:
    // Protected, so a test cannot delete the effect directly and has to go through release().
    ~Effect() override { mDestroyed = true; }

private:
    bool& mDestroyed;
};

class SingleComponentEffectTest : public ::testing::Test {
protected:
    void TearDown() override {
        // A test that already dropped the last reference has set the flag; releasing again would
        // touch a destroyed object.
        if (!destroyed) {
            effect->release();
        }
    }
    // Declared before effect because members are initialised in this order, and the effect binds
    // to the flag.
    bool destroyed = false;
    Effect* effect = new Effect(destroyed);
};

TEST_F(SingleComponentEffectTest, FacesShareOneReferenceCount) {
    struct Case {
        const char* name;
        const char* iid;
        void* expected;
    };
    // The casts fix which base answers. IPluginBase is a base of both the component and the edit
    // controller, and the component's copy is expected. FUnknown is expected through FObject,
    // which gives the object one stable identity.
    const Case cases[] = {
        {"IComponent", IComponent::iid, static_cast<IComponent*>(effect)},
        {"IAudioProcessor", IAudioProcessor::iid, static_cast<IAudioProcessor*>(effect)},
        {"IEditController", IEditController::iid, static_cast<IEditController*>(effect)},
        {"IEditController2", IEditController2::iid, static_cast<IEditController2*>(effect)},
        {"IPluginBase", IPluginBase::iid, static_cast<IPluginBase*>(static_cast<IComponent*>(effect))},
        {"FUnknown", FUnknown::iid, static_cast<FUnknown*>(static_cast<FObject*>(effect))},
    };
    uint32 expectedCount = 1;
    for (const Case& c : cases) {
        void* face = nullptr;
        EXPECT_EQ(effect->queryInterface(c.iid, &face), kResultOk) << c.name;
        EXPECT_EQ(face, c.expected) << c.name;
        // Six successful queries raise the count from 1 to 7, one step per case.
        EXPECT_EQ(effect->getRefCount(), ++expectedCount) << c.name;
    }
    // Releasing through any face lowers the same count.
    static_cast<IEditController*>(effect)->release();
    static_cast<IAudioProcessor*>(effect)->release();
    EXPECT_EQ(effect->getRefCount(), expectedCount - 2);
    // The count is 5 after the two releases above. This loop runs four times and leaves one
    // reference, so the next release is the last.
    for (uint32 i = 1; i < expectedCount - 2; ++i) {
        effect->release();
    }
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(static_cast<IComponent*>(effect)->release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST_F(SingleComponentEffectTest, RefusedInterfacesGiveNullAndNoReference) {
    const Uid unknown(1, 2, 3, 4);
    const char* refused[] = {IConnectionPoint::iid, IUnitInfo::iid, IProcessContextRequirements::iid,
                             IPlugView::iid,        IBStream::iid,  unknown};
    for (const char* iid : refused) {
        // Starts non-null, so that a refusal which left the pointer unwritten would fail the
        // check.
        void* face = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(effect->queryInterface(iid, &face), kNoInterface);
        EXPECT_EQ(face, nullptr);
    }
    void* face = reinterpret_cast<void*>(0x1);
    // A null interface id counts as an unknown interface and still clears the result, whereas a
    // null result pointer is an invalid argument.
    EXPECT_EQ(effect->queryInterface(nullptr, &face), kNoInterface);
    EXPECT_EQ(face, nullptr);
    EXPECT_EQ(effect->queryInterface(IComponent::iid, nullptr), kInvalidArgument);
    // Still the creation reference alone: a refused query must not add one, since the caller gets
    // no pointer through which to release it.
    EXPECT_EQ(effect->getRefCount(), 1u);
}

TEST_F(SingleComponentEffectTest, InitializeKeepsOneContextUntilTerminate) {
    auto* host = new HostApplication("Test Host");
    EXPECT_EQ(effect->initialize(host), kResultOk);
    EXPECT_EQ(host->getRefCount(), 2u);
    // A host may initialise the component and the controller separately although both are this one
    // object. The second call answers kResultFalse and takes no further reference to the context.
    EXPECT_EQ(effect->initialize(host), kResultFalse) << "second initialize, e.g. through the other face";
    EXPECT_EQ(host->getRefCount(), 2u);
    EXPECT_EQ(effect->getHostContext(), host);
    EXPECT_EQ(effect->terminate(), kResultOk);
    EXPECT_EQ(host->getRefCount(), 1u);
    EXPECT_EQ(effect->getHostContext(), nullptr);
    // A null context counts as none.
    EXPECT_EQ(effect->initialize(nullptr), kResultOk);
    // Succeeds because the null context before it did not mark the effect as initialised; after a
    // real context this call would answer kResultFalse.
    EXPECT_EQ(effect->initialize(host), kResultOk);
    // Gives back the effect's reference to the host, so that the release below drops the last one.
    effect->terminate();
    host->release();
}

TEST_F(SingleComponentEffectTest, BusesAnswerInfoAndActivation) {
    effect->addAudioInput(u"Main Input", SpeakerArr::kStereo);
    // Bus type and flags are given here, while the input above uses the defaults. The checks below
    // show the difference: flags 0 here, kDefaultActive for the input. The channel count follows
    // from the arrangement, 1 for mono and 2 for stereo.
    effect->addAudioOutput(u"Output", SpeakerArr::kMono, kAux, 0);
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 0);

    BusInfo info{};
    ASSERT_EQ(effect->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(info.mediaType, kAudio);
    EXPECT_EQ(info.direction, kOutput);
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(std::u16string_view(info.name), u"Output");
    EXPECT_EQ(info.busType, kAux);
    EXPECT_EQ(info.flags, 0u);
    ASSERT_EQ(effect->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(info.flags, BusInfo::kDefaultActive);

    struct Case {
        MediaType type;
        BusDirection dir;
        int32 index;
        tresult expected;
    };
    // One valid bus, then an index past the end, a negative index, a media type without buses, a
    // direction that does not exist and a media type just past the last one.
    const Case cases[] = {
        {kAudio, kInput, 0, kResultTrue},       {kAudio, kInput, 1, kInvalidArgument},
        {kAudio, kInput, -1, kInvalidArgument}, {kEvent, kInput, 0, kInvalidArgument},
        {kAudio, 7, 0, kInvalidArgument},       {kNumMediaTypes, kOutput, 0, kInvalidArgument}};
    for (const Case& c : cases) {
        EXPECT_EQ(effect->getBusInfo(c.type, c.dir, c.index, info), c.expected) << c.type << c.dir << c.index;
        // Activation accepts and refuses the same combinations as getBusInfo. The first case
        // switches the input on, which the check after the loop relies on.
        EXPECT_EQ(effect->activateBus(c.type, c.dir, c.index, 1), c.expected) << c.type << c.dir << c.index;
    }
    EXPECT_TRUE(effect->getAudioInputs().at(0)->isActive());
    EXPECT_FALSE(effect->getAudioOutputs().at(0)->isActive()) << "new buses start inactive";
    effect->activateBus(kAudio, kInput, 0, 0);
    EXPECT_FALSE(effect->getAudioInputs().at(0)->isActive());

    // Removes the buses too, so a later initialisation has to add them again.
    effect->terminate();
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 0);
}

TEST_F(SingleComponentEffectTest, ArrangementsAndSetup) {
    effect->addAudioInput(u"In", SpeakerArr::kStereo);
    effect->addAudioOutput(u"Out", SpeakerArr::kStereo);
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement two[] = {SpeakerArr::kMono, SpeakerArr::kMono};
    // The single input fits, but two output arrangements exceed the one output bus, so the whole
    // request is refused.
    EXPECT_EQ(effect->setBusArrangements(&mono, 1, two, 2), kResultFalse) << "more arrangements than buses";
    EXPECT_EQ(effect->setBusArrangements(&mono, -1, &mono, 1), kInvalidArgument);
    EXPECT_EQ(effect->setBusArrangements(nullptr, 1, &mono, 1), kInvalidArgument);
    // A null array is acceptable when its count is 0. Giving fewer arrangements than buses is
    // allowed as well: the input becomes mono and the output keeps stereo.
    EXPECT_EQ(effect->setBusArrangements(&mono, 1, nullptr, 0), kResultTrue);
    SpeakerArrangement arr = 0;
    EXPECT_EQ(effect->getBusArrangement(kInput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    EXPECT_EQ(effect->getBusArrangement(kOutput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kStereo);
    EXPECT_EQ(effect->getBusArrangement(kOutput, 1, arr), kInvalidArgument);

    EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 1024);
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 44100.0);
    ProcessSetup setup{kOffline, kSample64, 512, 96000.0};
    // The refusal must leave the earlier setup in force, so the sample rate still reads 44100
    // afterwards.
    EXPECT_EQ(effect->setupProcessing(setup), kResultFalse) << "64-bit refused by default";
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 44100.0);
    setup.symbolicSampleSize = kSample32;
    EXPECT_EQ(effect->setupProcessing(setup), kResultOk);
    EXPECT_EQ(effect->getProcessSetup().processMode, kOffline);
    EXPECT_EQ(effect->getProcessSetup().maxSamplesPerBlock, 512);
    EXPECT_EQ(effect->getProcessSetup().sampleRate, 96000.0);
}

TEST_F(SingleComponentEffectTest, EditsGoThroughTheHandler) {
    // Without a handler the edit calls answer kResultFalse, while setDirty answers
    // kNotImplemented.
    EXPECT_EQ(effect->beginEdit(3), kResultFalse);
    EXPECT_EQ(effect->performEdit(3, 0.5), kResultFalse);
    EXPECT_EQ(effect->endEdit(3), kResultFalse);
    EXPECT_EQ(effect->setDirty(true), kNotImplemented);

    auto* handler = new RecordingComponentHandler({.offerHandler2 = true, .offerHandler3 = false});
    EXPECT_EQ(effect->setComponentHandler(handler), kResultTrue);
    // One reference is the test's; the effect holds one on the handler and one on the second
    // interface it queried from it.
    EXPECT_EQ(handler->getRefCount(), 3u) << "the handler and its second face are kept";
    // Setting the same handler again must neither add references nor lose the ones held, so the
    // count stays at 3.
    EXPECT_EQ(effect->setComponentHandler(handler), kResultTrue);
    EXPECT_EQ(handler->getRefCount(), 3u);
    EXPECT_EQ(effect->beginEdit(3), kResultOk);
    EXPECT_EQ(effect->performEdit(3, 0.25), kResultOk);
    EXPECT_EQ(effect->endEdit(3), kResultOk);
    EXPECT_EQ(effect->startGroupEdit(), kResultOk);
    const auto calls = handler->Events();
    // Begin, perform, end and group start arrive in call order, so index 1 is the performed edit
    // and index 3 the group start.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[1].call, HandlerCall::kPerformEdit);
    EXPECT_EQ(calls[1].id, 3u);
    EXPECT_EQ(calls[1].value, 0.25);
    EXPECT_EQ(calls[3].call, HandlerCall::kStartGroupEdit);

    // Drops both references at once, taking the count from 3 to 1.
    effect->setComponentHandler(nullptr);
    EXPECT_EQ(handler->getRefCount(), 1u);
    effect->setComponentHandler(handler);
    effect->terminate();
    EXPECT_EQ(handler->getRefCount(), 1u) << "terminate releases the handler";
    handler->release();
}

TEST_F(SingleComponentEffectTest, ControllerDefaults) {
    auto& parameters = effect->getParameters();
    // Ownership of the parameter moves into the container. The range spans 48 dB, and the default
    // of 0 dB lies in its middle, at 0.5 normalized.
    parameters.addParameter(std::make_unique<RangeParameter>(u"Gain", 7, u"dB", -24.0, 24.0, 0.0));
    EXPECT_EQ(effect->getParameterCount(), 1);
    ParameterInfo info{};
    EXPECT_EQ(effect->getParameterInfo(0, info), kResultTrue);
    EXPECT_EQ(info.id, 7u);
    EXPECT_EQ(effect->getParameterInfo(1, info), kResultFalse);
    EXPECT_EQ(effect->getParameterInfo(-1, info), kResultFalse);

    // 0.75 * 48 - 24 = 12. The way back for -12 is (-12 + 24) / 48 = 0.25.
    EXPECT_DOUBLE_EQ(effect->normalizedParamToPlain(7, 0.75), 12.0);
    EXPECT_DOUBLE_EQ(effect->plainParamToNormalized(7, -12.0), 0.25);
    EXPECT_DOUBLE_EQ(effect->getParamNormalized(7), 0.5);
    // Out-of-range values are accepted but limited: 2.0 is stored as 1.0.
    EXPECT_EQ(effect->setParamNormalized(7, 2.0), kResultTrue);
    EXPECT_DOUBLE_EQ(effect->getParamNormalized(7), 1.0);
    String128 text{};
    EXPECT_EQ(effect->getParamStringByValue(7, 0.25, text), kResultTrue);
    EXPECT_EQ(std::u16string_view(text), u"-12.0000");
    ParamValue value = -1.0;
    // Typed text is read as a plain value and returned normalized: (6 + 24) / 48 = 0.625.
    TChar input[] = u"6";
    EXPECT_EQ(effect->getParamValueByString(7, input, value), kResultTrue);
    EXPECT_DOUBLE_EQ(value, 0.625);

    // Unknown ids.
    EXPECT_DOUBLE_EQ(effect->normalizedParamToPlain(8, 0.3), 0.3);
    // For an unknown id the conversions hand the value back as it is, without limiting it to 0..1,
    // and the current value reads as 0.
    EXPECT_DOUBLE_EQ(effect->plainParamToNormalized(8, 5.0), 5.0);
    EXPECT_DOUBLE_EQ(effect->getParamNormalized(8), 0.0);
    EXPECT_EQ(effect->setParamNormalized(8, 0.3), kResultFalse);
    EXPECT_EQ(effect->getParamStringByValue(8, 0.3, text), kResultFalse);
    EXPECT_EQ(effect->getParamValueByString(8, input, value), kResultFalse);
    EXPECT_EQ(effect->getParamValueByString(7, nullptr, value), kResultFalse);

    struct Case {
        const char* name;
        tresult actual;
        tresult expected;
    };
    TUID cid{};
    // The calls run while the table is built, so their order counts: the unknown knob mode comes
    // after the linear one and must not replace it.
    const Case cases[] = {
        {"getControllerClassId", effect->getControllerClassId(cid), kNotImplemented},
        {"setIoMode", effect->setIoMode(kAdvanced), kNotImplemented},
        {"setState", effect->setState(nullptr), kNotImplemented},
        {"getEditorState", effect->getEditorState(nullptr), kNotImplemented},
        {"setComponentState", effect->setComponentState(nullptr), kNotImplemented},
        {"setProcessing", effect->setProcessing(1), kNotImplemented},
        {"setActive", effect->setActive(1), kResultOk},
        {"canProcessSampleSize 32", effect->canProcessSampleSize(kSample32), kResultTrue},
        {"canProcessSampleSize 64", effect->canProcessSampleSize(kSample64), kResultFalse},
        {"setKnobMode linear", effect->setKnobMode(kLinearMode), kResultTrue},
        {"setKnobMode unknown", effect->setKnobMode(9), kResultFalse},
        {"openHelp", effect->openHelp(0), kResultFalse},
        {"openAboutBox", effect->openAboutBox(1), kResultFalse},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.name;
    }
    // Read through the class and not an object, so the knob mode is shared by the effects in the
    // process.
    EXPECT_EQ(SingleComponentEffect::getKnobMode(), kLinearMode);
    EXPECT_EQ(effect->createView(ViewType::kEditor), nullptr);
    EXPECT_EQ(effect->getLatencySamples(), 0u);
    EXPECT_EQ(effect->getTailSamples(), kNoTail);
}

/// A derived class answers an extra face before the base does.
class UnitEffect : public SingleComponentEffect, public IProcessContextRequirements {
public:
    // Offers its own interface first and leaves the rest to the base, which does not know about
    // the extra one and would refuse it.
    tresult PLUGIN_API queryInterface(const TUID interfaceId, void** obj) noexcept override {
        if (offerFace<IProcessContextRequirements>(this, interfaceId, obj)) {
            return kResultOk;
        }
        return SingleComponentEffect::queryInterface(interfaceId, obj);
    }
    // The extra interface brings its own addRef and release. Forwarding both to the effect keeps a
    // single count whichever face is used.
    uint32 PLUGIN_API addRef() noexcept override { return SingleComponentEffect::addRef(); }
    uint32 PLUGIN_API release() noexcept override { return SingleComponentEffect::release(); }
    uint32 PLUGIN_API getProcessContextRequirements() noexcept override { return kNeedTempo; }
};

TEST(SingleComponentEffectExtensionTest, DerivedFacesShareTheCount) {
    auto* effect = new UnitEffect;
    auto requirements = queryFace<IProcessContextRequirements>(static_cast<IComponent*>(effect));
    ASSERT_TRUE(requirements);
    EXPECT_EQ(requirements->getProcessContextRequirements(), IProcessContextRequirements::kNeedTempo);
    // Queries from the extra face back to the component, so both directions have to work. Together
    // with the creation reference the two smart pointers make 3.
    auto component = queryFace<IComponent>(requirements.get());
    ASSERT_TRUE(component);
    EXPECT_EQ(effect->getRefCount(), 3u);
    requirements.reset();
    component.reset();
    // The smart pointers have to be reset first; otherwise this would not be the last release, and
    // they would still hold the object.
    EXPECT_EQ(effect->release(), 0u);
}

} // namespace
} // namespace vst3
