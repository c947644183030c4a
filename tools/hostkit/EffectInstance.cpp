/*
 * Drives one effect through its life: Create, Initialize, Arrange, Setup, Activate, and back down
 * through Deactivate, Terminate and Release. Three flags remember how far the way up went, so the
 * way down undoes just those steps and may be repeated. Each teardown method calls the one before
 * it, so Release or the destructor alone is enough from any state.
 */
#include "tools/hostkit/EffectInstance.h"

namespace cindermill::hostkit {

using namespace vst3;

EffectInstance::~EffectInstance() {
    Release();
}

// Releases any earlier instance first, so one object can be used for several effects in turn.
tresult EffectInstance::Create(IPluginFactory& factory, const TUID classId) {
    Release();
    void* object = nullptr;
    const tresult created = factory.createInstance(classId, IComponent::iid, &object);
    if (created != kResultOk || object == nullptr) {
        // A factory that answers kResultOk but hands out no object is reported as kResultFalse, so
        // kResultOk guarantees a component.
        return created != kResultOk ? created : kResultFalse;
    }
    // createInstance hands over a reference the caller owns; it is adopted without adding another.
    component = RefPtr<IComponent>::adopt(static_cast<IComponent*>(object));
    processor = queryFace<IAudioProcessor>(component.get());
    controller = queryFace<IEditController>(component.get());
    units = queryFace<IUnitInfo>(component.get());
    return kResultOk;
}

tresult EffectInstance::Initialize(std::string_view hostName) {
    if (!component) {
        return kNotInitialized;
    }
    host = RefPtr<HostApplication>::adopt(new HostApplication(hostName));
    const tresult result = component->initialize(static_cast<IHostApplication*>(host.get()));
    // terminate is called later only if initialize succeeded.
    initialized = result == kResultOk;
    return result;
}

tresult EffectInstance::Arrange(SpeakerArrangement arrangement) {
    if (!component || !processor) {
        return kNotInitialized;
    }
    SpeakerArrangement inputs = arrangement;
    SpeakerArrangement outputs = arrangement;
    const tresult result = processor->setBusArrangements(&inputs, 1, &outputs, 1);
    // The buses are activated even when the arrangement was refused, so the effect can still run
    // with the buses it has; the caller sees the refusal in the result.
    for (BusDirection direction : {kInput, kOutput}) {
        for (int32 i = 0; i < component->getBusCount(kAudio, direction); ++i) {
            component->activateBus(kAudio, direction, i, 1);
        }
    }
    return result;
}

tresult EffectInstance::Setup(double sampleRate, int maxBlock, int32 sampleSize, int32 processMode) {
    if (!processor) {
        return kNotInitialized;
    }
    ProcessSetup setup{processMode, sampleSize, maxBlock, sampleRate};
    return processor->setupProcessing(setup);
}

void EffectInstance::Activate(bool startProcessing) {
    if (!component) {
        return;
    }
    component->setActive(1);
    active = true;
    if (startProcessing && processor) {
        processor->setProcessing(1);
        processing = true;
    }
}

// VST 3 wants arrangements and setup done while the component is inactive, hence this order. Call
// Deactivate before preparing an active instance again, as this does not do it.
tresult EffectInstance::Prepare(double sampleRate, int maxBlock, int32 sampleSize,
                                SpeakerArrangement arrangement, int32 processMode) {
    Arrange(arrangement);
    const tresult result = Setup(sampleRate, maxBlock, sampleSize, processMode);
    Activate();
    return result;
}

// Undoes Activate in reverse, processing before the active state. Clearing the flags makes a
// second call do nothing.
void EffectInstance::Deactivate() noexcept {
    if (processing) {
        processor->setProcessing(0);
        processing = false;
    }
    if (active) {
        component->setActive(0);
        active = false;
    }
}

void EffectInstance::Terminate() noexcept {
    Deactivate();
    if (initialized && component) {
        component->terminate();
    }
    initialized = false;
}

void EffectInstance::Release() noexcept {
    Terminate();
    units.reset();
    controller.reset();
    processor.reset();
    component.reset();
    // The host goes last, because the component was given a pointer to it in Initialize.
    host.reset();
}

} // namespace cindermill::hostkit
