#pragma once
// Component, audio processor and edit controller in one object, with the default behaviour of
// every method. A plug-in derives from it and overrides what it needs.

#include "vst3/sdk/AudioProcessor.h"
#include "vst3/sdk/Buses.h"
#include "vst3/sdk/Component.h"
#include "vst3/sdk/EditController.h"
#include "vst3/sdk/FObject.h"
#include "vst3/sdk/Parameters.h"
#include "vst3/sdk/PlugView.h"

#include <atomic>

namespace vst3 {

/// All faces share one reference count. queryInterface answers IComponent, IAudioProcessor,
/// IEditController, IEditController2, IPluginBase and FUnknown, and refuses IConnectionPoint
/// (processor and controller are one object, so there is nothing to connect).
///
/// A derived class that adds interfaces (say IUnitInfo) overrides the three FUnknown methods:
///
///     tresult PLUGIN_API queryInterface(const TUID interfaceId, void** obj) noexcept override {
///         if (offerFace<IUnitInfo>(this, interfaceId, obj)) return kResultOk;
///         return SingleComponentEffect::queryInterface(interfaceId, obj);
///     }
///     uint32 PLUGIN_API addRef() noexcept override { return SingleComponentEffect::addRef(); }
///     uint32 PLUGIN_API release() noexcept override { return SingleComponentEffect::release(); }
class SingleComponentEffect : public FObject,
                              public IComponent,
                              public IAudioProcessor,
                              public IEditController,
                              public IEditController2 {
public:
    SingleComponentEffect() noexcept;

    // FUnknown
    tresult PLUGIN_API queryInterface(const TUID interfaceId, void** obj) noexcept override;
    uint32 PLUGIN_API addRef() noexcept override { return FObject::addRef(); }
    uint32 PLUGIN_API release() noexcept override { return FObject::release(); }

    // IPluginBase (shared by the component and the controller face)
    /// Stores the host context with one reference; kResultFalse when one is stored already.
    tresult PLUGIN_API initialize(FUnknown* context) noexcept override;
    /// Removes parameters and buses, releases the component handler and the host context.
    tresult PLUGIN_API terminate() noexcept override;

    // IComponent
    tresult PLUGIN_API getControllerClassId(TUID classId) noexcept override;
    tresult PLUGIN_API setIoMode(IoMode mode) noexcept override;
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) noexcept override;
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                  BusInfo& bus) noexcept override;
    tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) noexcept override;
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index,
                                   TBool state) noexcept override;
    tresult PLUGIN_API setActive(TBool state) noexcept override;
    /// The component state; not implemented by default.
    tresult PLUGIN_API setState(IBStream* state) noexcept override;
    tresult PLUGIN_API getState(IBStream* state) noexcept override;

    // IAudioProcessor
    /// Gives the first numIns input and numOuts output buses the requested arrangements;
    /// kResultFalse when there are more arrangements than buses.
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) noexcept override;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                         SpeakerArrangement& arr) noexcept override;
    /// Accepts 32-bit samples only by default.
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) noexcept override;
    uint32 PLUGIN_API getLatencySamples() noexcept override;
    /// Stores the set-up when canProcessSampleSize accepts its sample size.
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) noexcept override;
    tresult PLUGIN_API setProcessing(TBool state) noexcept override;
    tresult PLUGIN_API process(ProcessData& data) noexcept override;
    uint32 PLUGIN_API getTailSamples() noexcept override;

    // IEditController
    tresult PLUGIN_API setComponentState(IBStream* state) noexcept override;
    /// The controller state; not implemented by default.
    tresult PLUGIN_API setEditorState(IBStream* state) noexcept override;
    tresult PLUGIN_API getEditorState(IBStream* state) noexcept override;
    int32 PLUGIN_API getParameterCount() noexcept override;
    tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) noexcept override;
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             String128 string) noexcept override;
    tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string,
                                             ParamValue& valueNormalized) noexcept override;
    /// The value unchanged for an unknown id.
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) noexcept override;
    /// The value unchanged for an unknown id.
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) noexcept override;
    /// 0 for an unknown id.
    ParamValue PLUGIN_API getParamNormalized(ParamID id) noexcept override;
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) noexcept override;
    /// Keeps the handler (and its IComponentHandler2 face) with a reference; null clears.
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) noexcept override;
    /// No view by default.
    IPlugView* PLUGIN_API createView(FIDString name) noexcept override;

    // IEditController2
    /// Stores the knob mode for every instance of the module.
    tresult PLUGIN_API setKnobMode(KnobMode mode) noexcept override;
    tresult PLUGIN_API openHelp(TBool onlyCheck) noexcept override;
    tresult PLUGIN_API openAboutBox(TBool onlyCheck) noexcept override;

    // Host notifications; kResultFalse without a component handler (kNotImplemented for the
    // IComponentHandler2 ones when the host does not offer that face).
    tresult beginEdit(ParamID id) noexcept;
    tresult performEdit(ParamID id, ParamValue valueNormalized) noexcept;
    tresult endEdit(ParamID id) noexcept;
    tresult startGroupEdit() noexcept;
    tresult finishGroupEdit() noexcept;
    tresult setDirty(bool state) noexcept;
    tresult requestOpenEditor(FIDString name = ViewType::kEditor) noexcept;

    /// Adds a bus at the end of the list and returns it (null when out of memory).
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arrangement, BusType busType = kMain,
                            uint32 flags = BusInfo::kDefaultActive) noexcept;
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arrangement, BusType busType = kMain,
                             uint32 flags = BusInfo::kDefaultActive) noexcept;
    void removeAudioBusses() noexcept;
    /// The audio bus list of a direction; null for anything but kAudio with kInput or kOutput.
    BusList* getBusList(MediaType type, BusDirection dir) noexcept;
    BusList& getAudioInputs() noexcept { return mAudioInputs; }
    BusList& getAudioOutputs() noexcept { return mAudioOutputs; }

    ParameterContainer& getParameters() noexcept { return mParameters; }
    const ProcessSetup& getProcessSetup() const noexcept { return mProcessSetup; }
    FUnknown* getHostContext() const noexcept { return mHostContext.get(); }
    IComponentHandler* getComponentHandler() const noexcept { return mComponentHandler.get(); }
    static KnobMode getKnobMode() noexcept { return sKnobMode.load(std::memory_order_relaxed); }

    /// The references this effect holds on host objects. A derived effect that serialises its calls with a
    /// lock of its own takes them (takeHostReferences) under that lock and lets them go after it, and hands
    /// initialize a reference it took before the lock (adoptHostContext), so that no reference count of a
    /// host object changes while its lock is held.
    struct HostReferences {
        RefPtr<FUnknown> context;
        RefPtr<IComponentHandler> handler;
        RefPtr<IComponentHandler2> handler2;
    };
    HostReferences takeHostReferences() noexcept;
    /// initialize with a reference to the host context that the caller already holds.
    tresult adoptHostContext(RefPtr<FUnknown>&& context) noexcept;

protected:
    ~SingleComponentEffect() override = default;

private:
    RefPtr<FUnknown> mHostContext;
    RefPtr<IComponentHandler> mComponentHandler;
    RefPtr<IComponentHandler2> mComponentHandler2;
    ProcessSetup mProcessSetup{kRealtime, kSample32, 1024, 44100.0};
    BusList mAudioInputs{kAudio, kInput};
    BusList mAudioOutputs{kAudio, kOutput};
    ParameterContainer mParameters;

    static std::atomic<KnobMode> sKnobMode;
};

} // namespace vst3
