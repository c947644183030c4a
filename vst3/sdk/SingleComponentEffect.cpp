/*
 * Answers the host's component, audio processor and edit controller calls from one object, so a
 * plug-in overrides only what differs from these defaults. Bus calls go through getBusList to two
 * bus lists, and parameter calls look the parameter up in one container and pass the work to it.
 * Edits travel the other way, from the plug-in to the host through the handler that
 * setComponentHandler stored. initialize stores the host context, and terminate empties the
 * container and the bus lists before it drops the host references. Apart from the atomic knob
 * mode, the state belongs to the instance and is used here without a lock.
 */
#include "vst3/sdk/SingleComponentEffect.h"

#include "vst3/sdk/Messages.h"

#include <memory>
#include <new>

namespace vst3 {

// One value for all instances, starting as circular. It is atomic because instances may be used
// from different threads.
std::atomic<KnobMode> SingleComponentEffect::sKnobMode{kCircularMode};

SingleComponentEffect::SingleComponentEffect() noexcept = default;

// Tries the faces in turn and stops at the first match; an identifier none of them accepts goes on
// to FObject. A derived class offers its own interfaces before calling this method, so its answer
// takes precedence, even over the refusal below.
tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID interfaceId, void** obj) noexcept {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    if (IConnectionPoint::iid.matches(interfaceId)) {
        return refuseInterface(obj);
    }
    // IPluginBase is a base of both the component and the controller face, so a direct conversion
    // from this would be ambiguous. The cast settles on the component's copy, which gives the same
    // pointer on each request.
    if (offerFace<IComponent>(this, interfaceId, obj) || offerFace<IAudioProcessor>(this, interfaceId, obj) ||
        offerFace<IEditController>(this, interfaceId, obj) ||
        offerFace<IEditController2>(this, interfaceId, obj) ||
        offerFace<IPluginBase>(static_cast<IComponent*>(this), interfaceId, obj)) {
        return kResultOk;
    }
    return FObject::queryInterface(interfaceId, obj);
}

// ---------------------------------------------------------------------------------------------
// IPluginBase

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context) noexcept {
    // The temporary takes a reference of its own. If a context is already stored, that reference
    // is dropped again when the statement ends.
    return adoptHostContext(RefPtr<FUnknown>(context));
}

// The first context wins. On kResultFalse the argument has not been moved from, so the caller
// still holds its reference and decides when to let it go. A null context is accepted but leaves
// the slot empty, so a later call can still fill it.
tresult SingleComponentEffect::adoptHostContext(RefPtr<FUnknown>&& context) noexcept {
    if (mHostContext) {
        return kResultFalse;
    }
    mHostContext = std::move(context);
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::terminate() noexcept {
    mParameters.removeAll();
    removeAudioBusses();
    // The local holds the references until the function returns, so the host objects are released
    // only after parameters and buses are gone.
    const HostReferences released = takeHostReferences();
    return kResultOk;
}

// Moves the references out instead of releasing them, so the caller chooses when the counts drop.
// When the result is destroyed, its members go in reverse order of declaration: handler2, handler,
// then context. Reordering the fields of HostReferences would change that.
SingleComponentEffect::HostReferences SingleComponentEffect::takeHostReferences() noexcept {
    // The second handler face first: it is the same host object as the first.
    HostReferences taken;
    taken.handler2 = std::move(mComponentHandler2);
    taken.handler = std::move(mComponentHandler);
    taken.context = std::move(mHostContext);
    return taken;
}

// ---------------------------------------------------------------------------------------------
// IComponent

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID) noexcept {
    // Processor and controller are the same object, so there is no separate controller class to
    // name, and the caller's identifier bytes stay untouched.
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode) noexcept {
    return kNotImplemented;
}

// Single place that maps type and direction to a list. Event buses have none here, so getBusCount
// reports 0 for them and getBusInfo and activateBus return kInvalidArgument, unless a derived
// class overrides those methods.
BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir) noexcept {
    if (type != kAudio) {
        return nullptr;
    }
    if (dir == kInput) {
        return &mAudioInputs;
    }
    return dir == kOutput ? &mAudioOutputs : nullptr;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir) noexcept {
    const BusList* list = getBusList(type, dir);
    return list != nullptr ? list->size() : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                                     BusInfo& bus) noexcept {
    const BusList* list = getBusList(type, dir);
    // One null check below covers both a missing list and an index for which the list has no bus.
    const AudioBus* found = list != nullptr ? list->at(index) : nullptr;
    if (found == nullptr) {
        return kInvalidArgument;
    }
    // Type and direction are taken from the request; the bus then adds its own details.
    bus.mediaType = type;
    bus.direction = dir;
    found->getInfo(bus);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&) noexcept {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index,
                                                      TBool state) noexcept {
    const BusList* list = getBusList(type, dir);
    AudioBus* found = list != nullptr ? list->at(index) : nullptr;
    if (found == nullptr) {
        return kInvalidArgument;
    }
    // TBool is a byte, so any non-zero value counts as active.
    found->setActive(state != 0);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool) noexcept {
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setState(IBStream*) noexcept {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::getState(IBStream*) noexcept {
    return kNotImplemented;
}

// ---------------------------------------------------------------------------------------------
// IAudioProcessor

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                             SpeakerArrangement* outputs,
                                                             int32 numOuts) noexcept {
    // A null array is accepted as long as its count is 0.
    if (numIns < 0 || numOuts < 0 || (numIns > 0 && inputs == nullptr) ||
        (numOuts > 0 && outputs == nullptr)) {
        return kInvalidArgument;
    }
    // Both counts are checked before anything is changed, so a refusal leaves all arrangements as
    // they were. With one input and one output bus, a request for 1 input and 2 outputs fails here
    // and the input keeps its arrangement. Fewer arrangements than buses are accepted, and the
    // remaining buses are not touched.
    if (numIns > mAudioInputs.size() || numOuts > mAudioOutputs.size()) {
        return kResultFalse;
    }
    for (int32 i = 0; i < numIns; ++i) {
        mAudioInputs.at(i)->setArrangement(inputs[i]);
    }
    for (int32 i = 0; i < numOuts; ++i) {
        mAudioOutputs.at(i)->setArrangement(outputs[i]);
    }
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                            SpeakerArrangement& arr) noexcept {
    const BusList* list = getBusList(kAudio, dir);
    const AudioBus* found = list != nullptr ? list->at(index) : nullptr;
    if (found == nullptr) {
        return kInvalidArgument;
    }
    arr = found->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize) noexcept {
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples() noexcept {
    return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup) noexcept {
    // The call is virtual, so a derived class that also accepts 64-bit samples only has to
    // override canProcessSampleSize. A refused set-up leaves the previous one in force.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue) {
        return kResultFalse;
    }
    mProcessSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool) noexcept {
    return kNotImplemented;
}

// Touches no buffers; a plug-in that handles audio has to override it.
tresult PLUGIN_API SingleComponentEffect::process(ProcessData&) noexcept {
    return kNotImplemented;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples() noexcept {
    return kNoTail;
}

// ---------------------------------------------------------------------------------------------
// IEditController

tresult PLUGIN_API SingleComponentEffect::setComponentState(IBStream*) noexcept {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setEditorState(IBStream*) noexcept {
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::getEditorState(IBStream*) noexcept {
    return kNotImplemented;
}

int32 PLUGIN_API SingleComponentEffect::getParameterCount() noexcept {
    return mParameters.getParameterCount();
}

// Takes a position from 0 to getParameterCount() - 1, whereas the other parameter methods take a
// ParamID. The two need not be equal.
tresult PLUGIN_API SingleComponentEffect::getParameterInfo(int32 paramIndex, ParameterInfo& info) noexcept {
    const Parameter* parameter = mParameters.getParameterByIndex(paramIndex);
    if (parameter == nullptr) {
        return kResultFalse;
    }
    info = parameter->getInfo();
    return kResultTrue;
}

// Formats the value passed in, not the parameter's current one, so the host can ask for the text
// of any value without changing state.
tresult PLUGIN_API SingleComponentEffect::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                                String128 string) noexcept {
    const Parameter* parameter = mParameters.getParameter(id);
    if (parameter == nullptr || string == nullptr) {
        return kResultFalse;
    }
    parameter->toString(valueNormalized, string);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getParamValueByString(ParamID id, TChar* string,
                                                                ParamValue& valueNormalized) noexcept {
    const Parameter* parameter = mParameters.getParameter(id);
    // For an unknown id the second test is skipped, so valueNormalized is left alone.
    if (parameter == nullptr || !parameter->fromString(string, valueNormalized)) {
        return kResultFalse;
    }
    return kResultTrue;
}

ParamValue PLUGIN_API SingleComponentEffect::normalizedParamToPlain(ParamID id,
                                                                    ParamValue valueNormalized) noexcept {
    const Parameter* parameter = mParameters.getParameter(id);
    return parameter != nullptr ? parameter->toPlain(valueNormalized) : valueNormalized;
}

ParamValue PLUGIN_API SingleComponentEffect::plainParamToNormalized(ParamID id,
                                                                    ParamValue plainValue) noexcept {
    const Parameter* parameter = mParameters.getParameter(id);
    return parameter != nullptr ? parameter->toNormalized(plainValue) : plainValue;
}

ParamValue PLUGIN_API SingleComponentEffect::getParamNormalized(ParamID id) noexcept {
    const Parameter* parameter = mParameters.getParameter(id);
    return parameter != nullptr ? parameter->getNormalized() : 0.0;
}

// Updates the stored value without calling the component handler. A change made by the plug-in
// itself reaches the host through performEdit.
tresult PLUGIN_API SingleComponentEffect::setParamNormalized(ParamID id, ParamValue value) noexcept {
    Parameter* parameter = mParameters.getParameter(id);
    if (parameter == nullptr) {
        return kResultFalse;
    }
    parameter->setNormalized(value);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setComponentHandler(IComponentHandler* handler) noexcept {
    // Setting the same handler again keeps the references and avoids a second query. It also ends
    // the call early when null is passed and none is stored.
    if (handler == mComponentHandler.get()) {
        return kResultTrue;
    }
    // The second face belongs to the old handler, so it goes before that handler is replaced. The
    // new one is then queried, and if the host does not offer the face, the group edit, dirty and
    // open editor notifications return kNotImplemented.
    mComponentHandler2.reset();
    mComponentHandler = RefPtr<IComponentHandler>(handler);
    mComponentHandler2 = queryFace<IComponentHandler2>(handler);
    return kResultTrue;
}

IPlugView* PLUGIN_API SingleComponentEffect::createView(FIDString) noexcept {
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// IEditController2

tresult PLUGIN_API SingleComponentEffect::setKnobMode(KnobMode mode) noexcept {
    // An unknown mode is refused and the shared value stays as it was.
    if (mode != kCircularMode && mode != kRelativCircularMode && mode != kLinearMode) {
        return kResultFalse;
    }
    // Relaxed order is enough because no other data depends on this value.
    sKnobMode.store(mode, std::memory_order_relaxed);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::openHelp(TBool) noexcept {
    return kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::openAboutBox(TBool) noexcept {
    return kResultFalse;
}

// ---------------------------------------------------------------------------------------------
// Host notifications

tresult SingleComponentEffect::beginEdit(ParamID id) noexcept {
    // A host expects beginEdit, then any number of performEdit calls, then endEdit for the same
    // id. Nothing here tracks that order, so the caller must keep it.
    return mComponentHandler ? mComponentHandler->beginEdit(id) : kResultFalse;
}

tresult SingleComponentEffect::performEdit(ParamID id, ParamValue valueNormalized) noexcept {
    return mComponentHandler ? mComponentHandler->performEdit(id, valueNormalized) : kResultFalse;
}

tresult SingleComponentEffect::endEdit(ParamID id) noexcept {
    return mComponentHandler ? mComponentHandler->endEdit(id) : kResultFalse;
}

tresult SingleComponentEffect::startGroupEdit() noexcept {
    // Tests the second face, not the first, so this can return kNotImplemented while beginEdit
    // still works.
    return mComponentHandler2 ? mComponentHandler2->startGroupEdit() : kNotImplemented;
}

tresult SingleComponentEffect::finishGroupEdit() noexcept {
    return mComponentHandler2 ? mComponentHandler2->finishGroupEdit() : kNotImplemented;
}

tresult SingleComponentEffect::setDirty(bool state) noexcept {
    // Converts the C++ bool to the one-byte TBool of the interface.
    return mComponentHandler2 ? mComponentHandler2->setDirty(state ? 1 : 0) : kNotImplemented;
}

tresult SingleComponentEffect::requestOpenEditor(FIDString name) noexcept {
    return mComponentHandler2 ? mComponentHandler2->requestOpenEditor(name) : kNotImplemented;
}

// ---------------------------------------------------------------------------------------------
// Buses

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arrangement,
                                               BusType busType, uint32 flags) noexcept {
    // The method is noexcept, so a throwing new would end the process. With nothrow, a failed
    // allocation reaches add as an empty pointer and the caller gets null.
    return mAudioInputs.add(
        std::unique_ptr<AudioBus>(new (std::nothrow) AudioBus(name, arrangement, busType, flags)));
}

// Buses are appended, so the order of these calls fixes the index by which the host addresses each
// output.
AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arrangement,
                                                BusType busType, uint32 flags) noexcept {
    return mAudioOutputs.add(
        std::unique_ptr<AudioBus>(new (std::nothrow) AudioBus(name, arrangement, busType, flags)));
}

// The lists own their buses, so pointers obtained from addAudioInput and addAudioOutput must not
// be used after this, nor after terminate, which calls it.
void SingleComponentEffect::removeAudioBusses() noexcept {
    mAudioInputs.clear();
    mAudioOutputs.clear();
}

} // namespace vst3
