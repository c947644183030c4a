#pragma once

#include "core/IEffectBase.h"
#include "core/IEffectHost.h"
#include "vst3/EditorRunLoop.h"
#include "vst3/IEditorViewOwner.h"
#include "vst3/IEntryGuard.h"
#include "vst3/IParameterQueueWalk.h"
#include "vst3/sdk/ProcessContext.h"
#include "vst3/sdk/SingleComponentEffect.h"
#include "vst3/sdk/Units.h"

#include <memory>
#include <type_traits>
#include <vector>

namespace cindermill {

class IEffectVST3View;

// Host parameter identifiers of the two parameters the binding adds to the effect's own.
inline constexpr vst3::ParamID kHostBypassParamId = 0x62706173;    // 'bpas'
inline constexpr vst3::ParamID kProgramChangeParamId = 0x70727374; // 'prst'

// Whether a normalised value of the host bypass parameter means bypassed (exactly 0.5 does not).
constexpr bool HostBypassOf(double normalized) {
    return normalized > 0.5;
}

// The VST 3 binding of the plug-in core. It holds the core (which holds the effect) and is its host; one
// object is at once the VST 3 component, audio processor, edit controller and unit information, and every
// face shares one reference count. The core's parameters are addressed by the host through their indexes;
// the binding adds the host bypass and, when the effect has presets, a program-change parameter.
//
// Every interface method that can fail runs its body through one guard (Entry, IEntryGuard.h): it checks
// the pointers, counts and object state it needs, takes the plug-in mutex where needed, lets no exception
// out, and leaves the object usable whatever the host does.
class IEffectVST3 : public IEffectHost,
                    public IEditorViewOwner,
                    public vst3::IUnitInfo,
                    public vst3::SingleComponentEffect,
                    public vst3::IProcessContextRequirements {
public:
    // Makes the core with makeCore, connects every channel, creates the bypass delay line for the core's
    // latency and names the buses. Throws std::bad_alloc when the core cannot be made.
    explicit IEffectVST3(ICoreFactory makeCore);

    // The core this binding holds.
    [[nodiscard]] IEffectBase& Core() const { return *mCore; }
    // The context the host gave the module's factory (IPluginFactory3::setHostContext), which may offer
    // the run loop when the context of initialize does not. Before initialize.
    void SetFactoryContext(vst3::FUnknown* context) {
        mFactoryContext = vst3::RefPtr<vst3::FUnknown>(context);
    }

    // FUnknown -------------------------------------------------------------------------------------------
    // Answers IUnitInfo and IProcessContextRequirements, then every face of the single-component effect.
    vst3::tresult PLUGIN_API queryInterface(const vst3::TUID interfaceId, void** obj) noexcept override;
    vst3::uint32 PLUGIN_API addRef() noexcept override { return SingleComponentEffect::addRef(); }
    vst3::uint32 PLUGIN_API release() noexcept override { return SingleComponentEffect::release(); }

    // IPluginBase ----------------------------------------------------------------------------------------
    // Identifies the host, creates the buses and the parameter objects and recalls preset 0. A second
    // initialize before terminate answers kResultFalse and changes nothing. When the host context (or the
    // factory's) offers the Linux run loop, a timer on it announces latency changes made while processing.
    vst3::tresult PLUGIN_API initialize(vst3::FUnknown* context) noexcept override;
    // Forgets the open views, removes buses and parameter objects, ends the timer on the context's run
    // loop and releases the host's interfaces.
    vst3::tresult PLUGIN_API terminate() noexcept override;

    // IComponent -----------------------------------------------------------------------------------------
    vst3::tresult PLUGIN_API setActive(vst3::TBool state) noexcept override;
    // The component state is the same host state as the controller's.
    vst3::tresult PLUGIN_API setState(vst3::IBStream* state) noexcept override;
    vst3::tresult PLUGIN_API getState(vst3::IBStream* state) noexcept override;

    // IAudioProcessor ------------------------------------------------------------------------------------
    // Accepts the channel pairs of the core; reshapes bus 0 of each direction to the requested count.
    vst3::tresult PLUGIN_API setBusArrangements(vst3::SpeakerArrangement* inputs, vst3::int32 numIns,
                                                vst3::SpeakerArrangement* outputs,
                                                vst3::int32 numOuts) noexcept override;
    // 32-bit and 64-bit samples.
    vst3::tresult PLUGIN_API canProcessSampleSize(vst3::int32 symbolicSampleSize) noexcept override;
    vst3::uint32 PLUGIN_API getLatencySamples() noexcept override;
    // Takes the sample rate and block size and resets the effect; the host bypass stays as it is.
    vst3::tresult PLUGIN_API setupProcessing(vst3::ProcessSetup& setup) noexcept override;
    // Processes the block (or the bypass path) in pieces between the points of the parameter queues, each
    // point applied at its sample offset and the effect's parameters along the host's line between points.
    // A block that cannot be processed (before setupProcessing, another sample size, missing buffers)
    // applies the last point of every queue and gets silence in every output buffer the host gave.
    vst3::tresult PLUGIN_API process(vst3::ProcessData& data) noexcept override;
    vst3::uint32 PLUGIN_API getTailSamples() noexcept override;

    // IProcessContextRequirements --------------------------------------------------------------------------
    // The context fields the time queries read.
    vst3::uint32 PLUGIN_API getProcessContextRequirements() noexcept override;

    // IEditController ------------------------------------------------------------------------------------
    // The component state travels through the component face already: nothing to do.
    vst3::tresult PLUGIN_API setComponentState(vst3::IBStream* state) noexcept override;
    vst3::tresult PLUGIN_API setEditorState(vst3::IBStream* state) noexcept override;
    vst3::tresult PLUGIN_API getEditorState(vst3::IBStream* state) noexcept override;
    // Texts and plain values (getParamStringByValue, getParamValueByString, normalizedParamToPlain,
    // plainParamToNormalized) are answered by the registered parameter objects, which for core
    // parameters delegate to the core (IHostParameters.h).

    // The host bypass, or a core parameter's normalised value; 0 for anything else.
    vst3::ParamValue PLUGIN_API getParamNormalized(vst3::ParamID id) noexcept override;
    // Applies a core parameter's value through the core's route (the engine and the editor follow;
    // nothing is reported back to the host), or sets the host bypass.
    vst3::tresult PLUGIN_API setParamNormalized(vst3::ParamID id, vst3::ParamValue value) noexcept override;
    // A new editor view for the name "editor" (exactly); null for any other name, or without memory.
    vst3::IPlugView* PLUGIN_API createView(vst3::FIDString name) noexcept override;

    // IUnitInfo ------------------------------------------------------------------------------------------
    vst3::int32 PLUGIN_API getUnitCount() noexcept override;
    vst3::tresult PLUGIN_API getUnitInfo(vst3::int32 unitIndex, vst3::UnitInfo& info) noexcept override;
    vst3::int32 PLUGIN_API getProgramListCount() noexcept override;
    vst3::tresult PLUGIN_API getProgramListInfo(vst3::int32 listIndex,
                                                vst3::ProgramListInfo& info) noexcept override;
    vst3::tresult PLUGIN_API getProgramName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                            vst3::String128 name) noexcept override;
    vst3::tresult PLUGIN_API getProgramInfo(vst3::ProgramListID listId, vst3::int32 programIndex,
                                            const vst3::char8* attributeId,
                                            vst3::String128 attributeValue) noexcept override;
    vst3::tresult PLUGIN_API hasProgramPitchNames(vst3::ProgramListID listId,
                                                  vst3::int32 programIndex) noexcept override;
    vst3::tresult PLUGIN_API getProgramPitchName(vst3::ProgramListID listId, vst3::int32 programIndex,
                                                 vst3::int16 midiPitch,
                                                 vst3::String128 name) noexcept override;
    vst3::UnitID PLUGIN_API getSelectedUnit() noexcept override;
    vst3::tresult PLUGIN_API selectUnit(vst3::UnitID unitId) noexcept override;
    vst3::tresult PLUGIN_API getUnitByBus(vst3::MediaType type, vst3::BusDirection dir, vst3::int32 busIndex,
                                          vst3::int32 channel, vst3::UnitID& unitId) noexcept override;
    vst3::tresult PLUGIN_API setUnitProgramData(vst3::int32 listOrUnitId, vst3::int32 programIndex,
                                                vst3::IBStream* data) noexcept override;

    // The core's host ------------------------------------------------------------------------------------
    [[nodiscard]] int ApiKind() const override { return kApiVst3; }
    // beginEdit, performEdit and endEdit through the component handler (the core calls them with no lock
    // of ours held).
    void BeginGesture(int paramIndex) override;
    void ReportValue(int paramIndex, double normalized) override;
    void EndGesture(int paramIndex) override;
    // Asks the host to restart the component for the new latency: restartComponent(kLatencyChanged).
    // Made only on the host's UI thread with no lock of ours held (the core's FlushLatencyReport, from
    // setParamNormalized, setState, the editor's timer and the context run loop's timer), never from
    // process.
    void ReportLatencyChange() override;
    // The editor offers the host's menu on a right click over a parameter's control: true.
    [[nodiscard]] bool HasParameterMenu() const override { return true; }
    // Shows the host's context menu for the parameter over the first open view; nothing without a
    // component handler offering menus or without an open view.
    void ShowParameterMenu(int paramIndex, int x, int y) override;
    // Whether the host renders offline, from the processing set-up.
    bool IsRenderingOffline() override;
    // The project time in samples, tempo, time signature and transport of the latest process context.
    int64_t GetSamplePosition() override;
    double GetHostTempo() override;
    void GetTimeSignature(int& numerator, int& denominator) override;
    void GetTransportInfo(ITransportInfo& info) override;
    // Asks the host, through the first open view's frame, to resize that view; nothing without an editor,
    // an open view or a frame.
    void ResizeEditor(int width, int height) override;

    // The editor views' face -----------------------------------------------------------------------------
    // Views register here while they exist, each holding a reference on the plug-in; the list does not own
    // them.
    void AttachView(IEffectVST3View* view) override;
    void DetachView(IEffectVST3View* view) override;
    [[nodiscard]] IEditorLink* ViewEditor() const override { return mCore->GetEditor(); }

private:
    // The host's channel buffers, offset to the piece being processed; sized once, at construction.
    struct IHostChannelBuffers {
        std::vector<float*> floats;
        std::vector<double*> doubles;
    };
    template <typename Sample>
    static std::vector<Sample*>& HostBuffers(IHostChannelBuffers& buffers) {
        if constexpr (std::is_same_v<Sample, float>) {
            return buffers.floats;
        } else {
            return buffers.doubles;
        }
    }

    // The guard of every interface method that can fail.
    template <typename Body>
    vst3::tresult Entry(const IEntryRules& rules, Body&& body) noexcept {
        return GuardEntry(rules, mCore->GetMutex(), std::forward<Body>(body));
    }

    // Per block, written once for both sample sizes -------------------------------------------------
    void ApplyParameterChange(vst3::ParamID id, vst3::ParamValue value);
    // Whether the block has the set-up, the samples and the buffers the audio path would touch.
    template <typename Sample>
    [[nodiscard]] bool CanProcessAudio(const vst3::ProcessData& data) const;
    template <typename Sample>
    void ProcessAudio(const vst3::ProcessData& data);
    // Connects the channels of the buses for the block.
    void ConnectBlockChannels(const vst3::ProcessData& data);
    // Runs frames samples from sample offset on, in pieces the scratch buffers hold.
    template <typename Sample>
    void ProcessRange(const vst3::ProcessData& data, int offset, int frames);
    // Attaches the host buffers from sample offset on and runs frames samples.
    template <typename Sample>
    void ProcessPiece(const vst3::ProcessData& data, int offset, int frames);

    // Set-up -----------------------------------------------------------------------------------------
    // The application name the host context answers, narrowed into name; false when it answers none.
    static bool HostNameOf(vst3::FUnknown* context, char (&name)[128]);
    void CreateBuses();
    void RegisterParameters();
    [[nodiscard]] vst3::UnitID UnitForGroup(const char* group);
    // Whether id names a defined core parameter (blank entries of the list have no identifier).
    [[nodiscard]] bool IsCoreParameter(vst3::ParamID id) const {
        const IParameter* param = id < static_cast<vst3::ParamID>(mCore->GetParameterCount())
                                      ? mCore->GetParam(static_cast<int>(id))
                                      : nullptr;
        return param != nullptr && param->Kind() != kParamNone;
    }

    // State ------------------------------------------------------------------------------------------
    vst3::tresult WriteHostState(vst3::IBStream* stream);
    vst3::tresult ReadHostState(vst3::IBStream* stream);

    std::unique_ptr<IEffectBase> mCore;
    // Between an initialize that made the buses and parameter objects and the next terminate.
    bool mInitialized = false;
    vst3::ProcessContext mProcessContext{};
    std::vector<IEffectVST3View*> mOpenViews;
    IHostChannelBuffers mHostInputs;
    IHostChannelBuffers mHostOutputs;
    // Room for the queues of every parameter several times over.
    IParameterQueueWalk mQueueWalk{64};

    // Latency changes made while processing reach the host from this timer when the host context offers
    // a run loop (its callbacks come on the host's UI thread), also while no editor is open.
    class ILatencyAnnouncer final : public IEditorRunLoop::ITimer {
    public:
        explicit ILatencyAnnouncer(IEffectBase* core) : mCore(core) {}
        void OnRunLoopTimer() override { mCore->FlushLatencyReport(); }

    private:
        IEffectBase* mCore;
    };
    static constexpr int kLatencyAnnounceMilliseconds = 50;
    ILatencyAnnouncer mLatencyAnnouncer{mCore.get()};
    vst3::RefPtr<vst3::FUnknown> mFactoryContext;
    EditorRunLoop mContextLoop;
};

} // namespace cindermill
