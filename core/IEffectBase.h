#pragma once

#include "core/IBypassDelayLine.h"
#include "core/IChannels.h"
#include "core/IControlUpdates.h"
#include "core/IEditorDelegate.h"
#include "core/IEditorLink.h"
#include "core/IEffect.h"
#include "core/IEffectConfig.h"
#include "core/IEffectHost.h"
#include "core/IHostIdentity.h"
#include "core/IHostRecords.h"
#include "core/IParameter.h"
#include "core/IPresetSlot.h"
#include "core/IStateChunk.h"
#include "effect/dsp/SwitchCrossfade.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cindermill {

// Where a change of a parameter value comes from. Every change takes the one route, ChangeParameter; what
// differs between the origins is stated once, in the table of IEffectParameters.cpp.
enum class IChangeOrigin {
    kHostAutomation, // a host queue's point at its offset, or a control port in a run (audio thread)
    kHostEdit,       // the host setting a value on the controller face (setParamNormalized)
    kEditor,         // a control moved by the user (SetParameterFromEditor, UI thread)
    kState,          // a host state or a recalled preset, through UnserializeParams
    kPresetText,     // preset text loaded by the editor's preset button (UI thread)
};

// Size in bytes of the host bypass word that follows the plug-in state in a host state.
inline constexpr std::size_t kHostBypassWordSize = 4;

// Size in bytes of the effect and maker name fields.
inline constexpr std::size_t kEffectNameSize = 128;

// Which host buffers a block's outputs go to: 32-bit buffers, converted from the scratch buffers by the
// core, or 64-bit buffers that the effect wrote in place.
enum class ISampleFormat { kFloat32, kFloat64 };

// The format-independent plug-in object: identity, legal channel configurations, parameters, presets,
// channel records, bypass and latency handling, the attached editor and the plug-in mutex. It owns the
// effect (IEffect, attached once while the plug-in is built) and reaches the host only through the host
// interface (IEffectHost) that the format binding holding it implements. The editor sees it through its
// narrow face, IEditorDelegate.
//
// The processing entry (attach, ProcessBlock, PassThroughBlock, ClearScratchBuffers) allocates nothing and
// takes no lock except the plug-in mutex. Blocks longer than the size given to SetMaxBlockSize are refused
// without touching any buffer; the binding splits such blocks.
class IEffectBase : public IEditorDelegate {
public:
    // The host must outlive the core (each binding holds the core it is the host of).
    IEffectBase(const IEffectConfig& config, IEffectHost& host);
    IEffectBase(const IEffectBase&) = delete;
    IEffectBase& operator=(const IEffectBase&) = delete;
    // Releases the editor first (its controls point at this object), then the effect, then the rest.
    ~IEffectBase() override;

    // Takes ownership of the effect (once, while the plug-in is built, after the effect defined its
    // parameters) and attaches the editor it builds over this core, if any. A null effect changes nothing.
    void AttachEffect(std::unique_ptr<IEffect> effect);
    [[nodiscard]] IEffect* GetEffect() const { return mEffect.get(); }
    [[nodiscard]] IEffectHost& GetHost() const { return mHost; }

    // The effect's hooks, as the core runs them ---------------------------------------------------------

    // Called after the sample rate and block size changed: the effect's OnReset, under the mutex.
    void OnReset();
    // Called after parameter paramIndex got a new value: the effect's hook, under the mutex.
    void OnParameterChanged(int paramIndex);
    // Processes one 64-bit block: the effect's ProcessDoubleBlock; without an effect, CopyInputsToOutputs.
    void ProcessDoubleBlock(const double* const* inputs, double* const* outputs, int frames);
    // 32-bit twin of ProcessDoubleBlock, a plain copy; nothing calls it, 32-bit blocks are converted instead.
    void ProcessFloatBlock(const float* const* inputs, float* const* outputs, int frames);
    // Called when the host activates or deactivates processing: the effect's hook, under the mutex.
    void OnActivate(bool active);
    // Handles an incoming MIDI message: passes it on with SendMidiMessage.
    void ProcessMidiMessage(const IMidiMessage& message);
    // Appends the plug-in state to chunk; false when it could not be written. The effect's SaveState;
    // without an effect, SerializeParams.
    bool SaveState(IStateChunk& chunk);
    // Applies a state read from chunk at position; returns the end position, or -1 when the data ran out.
    // The effect's LoadState; without an effect, UnserializeParams.
    int LoadState(const IStateChunk& chunk, int position);
    // Shows the host's context menu for a parameter at a position in the editor (the host's).
    void ShowHostParameterMenu(int paramIndex, int x, int y) override;
    // Whether the host offers a parameter menu (the host's answer).
    [[nodiscard]] bool HasHostParameterMenu() const override;
    // A control changed a parameter (UI thread, inside the gesture the editor frames with
    // BeginParameterGesture and EndParameterGesture): ChangeParameter with the editor origin, so the value
    // is applied and OnParameterChanged runs under the mutex, and the host hears the value as given (not
    // as rounded) once the mutex is released; the editor's controls are not told (the control that made
    // the change already shows it). Unknown indexes and non-finite values are ignored. Returns the
    // normalised value the parameter holds afterwards (stepped and clamped; read under the mutex), which
    // the control takes as its own; for an unknown index, normalized itself.
    double SetParameterFromEditor(int paramIndex, double normalized) override;
    // Tells the host that the user starts changing a parameter (after any report still queued).
    void BeginParameterGesture(int paramIndex) override;
    // Tells the host that the user stopped changing a parameter (after any report still queued).
    void EndParameterGesture(int paramIndex) override;
    // Sends the queued reports (gestures and values, in the order they were made) to the host. Takes the
    // mutex only to take the queue: the host is called with no lock of ours held. Every entry of the
    // editor's face ends with it; call it from the thread that made the changes, not under the mutex.
    void FlushHostReports();
    // The host's answers: whether it renders offline, its project time in samples, tempo, time signature
    // and transport.
    bool IsRenderingOffline();
    int64_t GetSamplePosition();
    double GetHostTempo();
    void GetTimeSignature(int& numerator, int& denominator);
    void GetTransportInfo(ITransportInfo& info);
    // The host kind (kHostUnknown until the host is identified).
    [[nodiscard]] int GetHostKind() const { return mHostKind; }
    // The plug-in format code (kApiVst3, kApiLv2), the host's.
    [[nodiscard]] int GetApiKind() const;
    // Asks the host to resize the editor.
    void ResizeEditor(int width, int height) override;
    // Takes ownership of the editor: under the mutex, hands every parameter's normalised value to its
    // controls directly, lets the editor create its drawing bitmaps and stores it. A null editor changes
    // nothing. Called once, while the plug-in is built, before any UI thread calls UpdateEditorControls.
    void AttachEditor(std::unique_ptr<IEditorLink> editor);
    // Sets the latency from inside an effect's hook (the mutex may be held, on any thread, also while
    // processing): limited to [0, the configuration's maxLatency], the bypass delay line follows within the
    // room it reserved, so nothing is allocated. GetLatency answers the new value at once; the host hears
    // of it later, from FlushLatencyReport, which the bindings call only where the host may be called:
    // on the host's UI thread, with no lock of ours held. A change made while processing therefore waits
    // for the host's next call on that thread (or the editor's next timer tick).
    void SetLatencyFromEffect(int samples);
    // Tells the host of a latency change SetLatencyFromEffect made, if one waits (once, whichever thread
    // asks first). Call on the host's UI thread with no lock held; never from the audio thread. Also sent
    // by FlushHostReports and by UpdateEditorControls.
    void FlushLatencyReport();
    // The parameter whose change last moved the latency (its hook called SetLatencyFromEffect with a new
    // value), or -1 while none did. Under the mutex, or on the thread that holds it.
    [[nodiscard]] int GetLatencyParameter() const { return mLatencyParameter; }
    // Sends a MIDI message to the host; false when it was not sent.
    bool SendMidiMessage(const IMidiMessage& message);
    // Posts every parameter's normalised value to the editor's controls (see UpdateEditorControls).
    // Takes no lock and allocates nothing.
    void RefreshParameterControls();
    // Called after a preset was applied: the effect's hook, under the mutex.
    void OnPresetRestored();
    // Sizes every scratch buffer to frames samples, zeroed; the same size keeps their contents. This is
    // the only place where scratch buffers are allocated. A negative size is ignored.
    void SetMaxBlockSize(int frames);
    // Called by RunBlock, with the mutex held, just before the effect runs again after resting through a
    // host bypass. Nothing it held from before, and nothing a fade-in would mask, is heard (the dry signal
    // plays on for ResumeHoldSamples), so a fade-in started while it rested may end here. The effect's hook.
    void OnResumeAfterBypass();
    // Called by RunBlock for a block the effect rested through (the host bypass played it). The effect's
    // hook.
    void OnRestingBlock(int frames);
    // The length in bytes of the plug-in state that bytes begin with, as LoadState reads it (the host
    // bypass word follows it in a host state), or -1 when bytes do not begin a state this plug-in reads:
    // the effect's StateSizeAt, told the current state's length (which is the answer without an effect).
    // Under the mutex.
    int StateSizeAt(std::span<const uint8_t> bytes);

    // Parameter route -------------------------------------------------------------------------------------
    // The one route of every change of a parameter value, whatever its origin. Under the mutex: the value
    // (normalised for the host and editor origins, plain for state and preset text) is stepped and clamped
    // once (IParameter::AppliedValue), stored once, and then, as the origin's row of the table says, the
    // editor's controls are posted the new value, OnParameterChanged runs and the host is told. Returns
    // whether the stored value changed. An unknown index or a non-finite value changes nothing (false).
    // Allocates nothing; safe on the audio thread.
    bool ChangeParameter(int paramIndex, double value, IChangeOrigin origin);

    // Editor hand-over. Thread contract: every origin but the editor's own gesture (the host's queues in
    // process, setParamNormalized, a state load, a program change, preset text) posts the parameter's
    // new normalised value into a per-parameter atomic and raises its flag, on whatever thread the change
    // happens, without a lock or an allocation. The UI thread calls UpdateEditorControls (the editor
    // window's timer calls it first on every tick): for every raised flag it clears the flag and hands
    // the value to the attached editor's SetControlsFromParameter(index, normalized, true); a redraw of
    // every control that was asked for (RequestControlsRedraw) is passed on as MarkAllControlsDirty. The
    // editor is therefore only ever called on the UI thread (and once, directly, by AttachEditor). Then,
    // as the open editor's timer is the UI thread's most regular call, a latency change waiting for that
    // thread is told to the host (FlushLatencyReport). Call with no lock of ours held.
    void UpdateEditorControls() override;
    // Asks the next UpdateEditorControls to redraw every control (without sending values back). Any
    // thread; takes no lock.
    void RequestControlsRedraw() noexcept { mControlUpdates.PostRedrawAll(); }

    // Mutex ----------------------------------------------------------------------------------------------
    // The recursive plug-in mutex, held by processing, state exchange and parameter changes.
    [[nodiscard]] std::recursive_mutex& GetMutex() const { return mMutex; }

    // Identity -------------------------------------------------------------------------------------------
    [[nodiscard]] const char* GetEffectName() const override { return mEffectName; }
    [[nodiscard]] const char* GetMakerName() const { return mMakerName; }
    [[nodiscard]] int GetUniqueId() const { return mUniqueId; }
    [[nodiscard]] int GetMakerId() const { return mMakerId; }
    [[nodiscard]] int GetVersion() const { return mVersion; }
    // The version as major * 10000 + minor * 100 + third number (10003 for 1.0.3), as state chunks hold it.
    [[nodiscard]] int GetVersionCode() const;
    [[nodiscard]] bool IsInstrument() const { return mInstrument; }
    [[nodiscard]] bool HasMidiInput() const { return mMidiInput; }
    void SetHostKind(int hostKind) { mHostKind = hostKind; }
    void SetHostVersion(int hostVersion) { mHostVersion = hostVersion; }
    [[nodiscard]] int GetHostVersion() const { return mHostVersion; }
    // Identifies the host from its application name and stores the kind, with host version 0.
    void SetHostFromName(std::string_view name);

    // Channels -------------------------------------------------------------------------------------------
    // Whether a legal pair matches; a negative count matches any count.
    [[nodiscard]] bool LegalIO(int inputs, int outputs) const;
    [[nodiscard]] std::span<const IChannelPair> GetChannelPairs() const { return mChannelPairs; }
    [[nodiscard]] int NumInputChannels() const { return static_cast<int>(mInputChannels.size()); }
    [[nodiscard]] int NumOutputChannels() const { return static_cast<int>(mOutputChannels.size()); }
    [[nodiscard]] IInputChannel* GetInputChannel(int index);
    [[nodiscard]] IOutputChannel* GetOutputChannel(int index);
    [[nodiscard]] double** GetInputData() { return mInputData.data(); }
    [[nodiscard]] double** GetOutputData() { return mOutputData.data(); }
    // Input bus names: only indexes 0 and 1; an existing name is replaced, else the name is appended.
    void NameInputBus(int index, std::string_view text);
    // Output bus names, without the index limit.
    void NameOutputBus(int index, std::string_view text);
    [[nodiscard]] const std::vector<std::string>& GetInputBusLabels() const { return mInputBusLabels; }
    [[nodiscard]] const std::vector<std::string>& GetOutputBusLabels() const { return mOutputBusLabels; }

    // Audio ----------------------------------------------------------------------------------------------
    [[nodiscard]] double GetSampleRate() const { return mSampleRate; }
    // Also sets the host bypass's crossfade length for the rate.
    void SetSampleRate(double sampleRate) {
        mSampleRate = sampleRate;
        mHostBypassFade.SetSampleRate(sampleRate);
    }
    [[nodiscard]] int GetBlockSize() const { return mBlockSize; }
    [[nodiscard]] int GetLatency() const { return mLatency.load(std::memory_order_relaxed); }
    [[nodiscard]] bool IsBypassed() const { return mBypassed.load(std::memory_order_relaxed); }
    void SetBypassed(bool bypassed) { mBypassed.store(bypassed, std::memory_order_relaxed); }
    // Creates the bypass delay line for the channel counts and the current latency; false (and no line)
    // without input channels. Allocates: call it while building the plug-in.
    bool CreateBypassDelayLine();
    [[nodiscard]] IBypassDelayLine* GetBypassDelayLine() { return mDelayLine.get(); }

    // Sets the connected flag of every existing channel in [first, first + count). A channel that becomes
    // disconnected reads (or writes) its own scratch buffer from then on.
    void ConnectInputs(int first, int count, bool connected);
    void ConnectOutputs(int first, int count, bool connected);
    // Connects every input and output channel and creates the bypass delay line for them: the set-up a
    // plug-in starts from before its host (if any) says which channels it feeds. Allocates: call it while
    // building the plug-in.
    void ConnectEveryChannel();
    // Widens frames samples of the next host buffer into the scratch of each connected input in the range
    // and lets the channel read from there. Disconnected channels consume no host buffer; they, and
    // channels given a null host buffer, read silence in every block. Refuses (false, nothing touched)
    // frames < 0 or frames > GetBlockSize().
    bool AttachFloatInputs(int first, int count, const float* const* buffers, int frames);
    // Lets each connected input in the range read the next host buffer in place; disconnected channels
    // and null buffers read silence, frames samples of it (the whole block when frames is outside 0 to
    // GetBlockSize()).
    void AttachDoubleInputs(int first, int count, double* const* buffers, int frames = -1);
    // The two above by the sample type of the host's buffers, for code written once for both sizes.
    bool AttachInputs(int first, int count, const float* const* buffers, int frames) {
        return AttachFloatInputs(first, count, buffers, frames);
    }
    bool AttachInputs(int first, int count, double* const* buffers, int frames) {
        AttachDoubleInputs(first, count, buffers, frames);
        return true;
    }
    // Each connected output in the range writes into its scratch, later narrowed into the next host buffer.
    void AttachFloatOutputs(int first, int count, float* const* buffers);
    // Each connected output in the range writes into the next host buffer in place (a null one: scratch).
    void AttachDoubleOutputs(int first, int count, double* const* buffers);
    // The two above by the sample type of the host's buffers.
    void AttachOutputs(int first, int count, float* const* buffers) {
        AttachFloatOutputs(first, count, buffers);
    }
    void AttachOutputs(int first, int count, double* const* buffers) {
        AttachDoubleOutputs(first, count, buffers);
    }
    // Runs the effect over the attached buffers and, for kFloat32, narrows every connected output into its
    // host buffer. Refuses (false, nothing touched) frames < 0 or frames > GetBlockSize().
    bool ProcessBlock(int frames, ISampleFormat format = ISampleFormat::kFloat32);
    // The bypass path alone: the delay line when there is a latency and a line, else CopyInputsToOutputs;
    // then narrows the outputs for kFloat32. Refuses blocks as ProcessBlock does.
    bool PassThroughBlock(int frames, ISampleFormat format = ISampleFormat::kFloat32);
    // One block of a format binding, with the host bypass. Every binding runs its blocks through here, so
    // both paths and the switch between them are the same in every format. The dry signal (the input
    // delayed by the latency through the bypass delay line, or the input itself without a latency or a
    // line) is taken in every block, so it holds the recent input whenever the bypass switches on. Each
    // switch crossfades linearly between the effect's output and the dry signal over
    // dsp::SwitchCrossfade::kSeconds. Once only the dry signal is heard the effect rests (it is not run, so a
    // bypassed plug-in costs little); when the bypass goes off, the effect runs again at once but the dry
    // signal plays on for ResumeHoldSamples, until nothing the effect held from before the bypass reaches
    // its output, and only then the crossfade back begins. Before the first block the bypass applies at
    // once, as nothing has been heard yet. Outside the crossfades and the hold the outputs are exactly those
    // of ProcessBlock, or of PassThroughBlock fed in every block. Refuses blocks as ProcessBlock does.
    bool RunBlock(int frames, ISampleFormat format = ISampleFormat::kFloat32);
    // How long the dry signal plays on after the host bypass went off: twice the latency, as an effect's
    // output reaches back about its latency into its input.
    [[nodiscard]] int ResumeHoldSamples() const { return 2 * GetLatency(); }
    // The host activates (true) or deactivates processing; every binding calls this. Under the mutex: an
    // activation after blocks were run forgets the audio the bypass path holds and lets the host bypass
    // apply at once again, as before the first block; then OnActivate. Allocates nothing.
    void ActivateAudio(bool active);
    // Copies input i to output i for every i below both channel counts and zeroes the other outputs.
    void CopyInputsToOutputs(const double* const* inputs, double* const* outputs, int frames) const;
    // Zeroes every input and output scratch buffer.
    void ClearScratchBuffers();

    // Parameters -----------------------------------------------------------------------------------------
    // The parameter at index, or null outside the list.
    [[nodiscard]] IParameter* GetParam(int index);
    [[nodiscard]] const IParameter* GetParam(int index) const override;
    [[nodiscard]] int GetParameterCount() const override { return static_cast<int>(mParameters.size()); }
    // How many parameters, from index 0, take part in state, presets and preset text.
    [[nodiscard]] int GetDeclaredParameterCount() const { return mDeclaredParameterCount; }
    // Sets the declared count, kept within 0 and the length of the parameter list.
    void SetDeclaredParameterCount(int count);
    // Appends a blank parameter (while building the plug-in) and returns it.
    IParameter& AddParameter();
    [[nodiscard]] std::vector<std::string>& GetParameterGroups() { return mParameterGroups; }
    [[nodiscard]] IEditorLink* GetEditor() const { return mEditor.get(); }

    // State and presets ----------------------------------------------------------------------------------
    // Appends the declared parameters' plain values; false only when the chunk cannot grow.
    bool SerializeParams(IStateChunk& chunk);
    // Reads the declared parameters' values from position on and applies them (a value that is missing
    // counts as 0, a non-finite one gives the parameter's default, others are clamped into the range), then
    // calls OnParameterChanged for every parameter of the list. Returns the end position or -1.
    int UnserializeParams(const IStateChunk& chunk, int position);
    // The same for a state that holds only the first count declared parameters (one of an older release):
    // those are read as above, and every later declared parameter gets its default.
    int UnserializeParams(const IStateChunk& chunk, int position, int count);
    // How many declared parameters, from index 0, a state of the release with versionCode holds: those
    // up to the first one that release did not have (IParameter::AddedInVersion).
    [[nodiscard]] int StateValueCount(int32_t versionCode) const;
    // Fills the first empty preset slot with the current state under name.
    void StoreDefaultPreset(std::string_view name);
    // Applies preset slot index, or, when the slot is empty, captures the current state into it under the
    // name "user preset N". False for an index outside the bank or a failed load or save.
    bool RecallPreset(int index);
    [[nodiscard]] int GetPresetCount() const { return static_cast<int>(mPresets.size()); }
    [[nodiscard]] const IPresetSlot* GetPreset(int index) const;
    // Copies the name of preset slot index into text (capacity bytes, NUL-terminated, cut to fit), under
    // the mutex: a program change on the audio thread may be naming an empty slot at that moment. An index
    // outside the bank gives an empty text and false.
    bool CopyPresetName(int index, char* text, std::size_t capacity) const;
    [[nodiscard]] int GetCurrentPresetIndex() const { return mCurrentPresetIndex; }
    // The state the host keeps in its project: SaveState, then the 32-bit bypass word (the host bypass).
    // Every format stores exactly these bytes. Replaces out.
    bool SaveHostState(IStateChunk& out);
    // Restores a host state, whole or not at all: with fewer bytes than the state's length (StateSizeAt)
    // plus the four-byte bypass word, or a state that LoadState refuses (which then changes nothing), the
    // result is false and nothing changes. Otherwise the state is applied, the bypass flag is set from the
    // word, the editor is refreshed and the result is true. Bytes after the bypass word are ignored.
    bool LoadHostState(std::span<const uint8_t> bytes);

    // Preset text ----------------------------------------------------------------------------------------
    // Writes the current declared parameters as one line of preset source text to the file at path.
    // enumNames holds the parameters' enumerator names by index. False when the file cannot be opened
    // or a name is missing.
    bool WritePresetText(const char* path, std::span<const std::string_view> enumNames,
                         std::string_view presetName) const override;
    // The line WritePresetText writes, line break included; empty when a name is missing.
    [[nodiscard]] std::string FormatPresetText(std::span<const std::string_view> enumNames,
                                               std::string_view presetName) const;
    // The clipboard load of the editor's preset button (UI thread). Reads text by the enumerator names
    // (enumNames by parameter index, see IPresetTextReader) and applies every named value that differs
    // from the current one as a user edit does: ChangeParameter with the preset-text origin, so the value
    // is stepped and clamped, OnParameterChanged runs, the host hears a whole gesture with
    // the applied value for it (once the mutex is released) and the editor's controls follow. Parameters
    // the text does not name keep their values, except in a text of an older release (whose head counts
    // fewer parameters than are declared): there the parameters that release did not have get their
    // defaults, so the text sounds as it did. Then OnPresetRestored. A text that names no parameter is
    // refused: false, and nothing changes.
    bool ApplyPresetTextFromEditor(std::string_view text,
                                   std::span<const std::string_view> enumNames) override;

private:
    // A gesture's begin or end, or a value, toward the host.
    struct IHostReport {
        enum class IKind { kBegin, kValue, kEnd } kind;
        int paramIndex;
        double normalized;
    };
    // Appends a report to the queue FlushHostReports sends (under the mutex; allocates only beyond the
    // room reserved for one change of every parameter).
    void QueueHostReport(IHostReport::IKind kind, int paramIndex, double normalized);
    void CreateChannels(std::string_view channelText);
    void ConvertOutputsToFloat(int frames);
    // The bypass path from the inputs into outputs: the delay line when there is a latency and a line,
    // else CopyInputsToOutputs.
    void RunBypassPath(double* const* outputs, int frames);
    // Writes the dry signal of RunBlock into the dry buffers.
    void TakeDrySignal(int frames);
    // Blends every output toward its dry buffer by the host bypass's crossfade.
    void MixDrySignal(int frames);
    [[nodiscard]] bool FitsBlock(int frames) const { return frames >= 0 && frames <= mBlockSize; }

    std::vector<IChannelPair> mChannelPairs;
    mutable std::recursive_mutex mMutex;
    int mDeclaredParameterCount = 0;
    char mEffectName[kEffectNameSize] = {};
    char mMakerName[kEffectNameSize] = {};
    int mUniqueId = 0;
    int mMakerId = 0;
    int mVersion = 0;
    int mHostKind = kHostUnknown;
    int mHostVersion = 0;
    bool mInstrument = false;
    bool mMidiInput = false;
    std::atomic<bool> mBypassed{false};
    int mCurrentPresetIndex = 0;
    double mSampleRate = 44100.0;
    int mBlockSize = 0;
    // Written under the mutex; read without it too (a host asks for the latency on any thread).
    std::atomic<int> mLatency{0};
    int mMaxLatency = 0;
    std::atomic<bool> mLatencyReportPending{false};
    int mLatencyParameter = -1;
    std::unique_ptr<IBypassDelayLine> mDelayLine;
    // RunBlock's dry signal: one buffer of the block size per output channel (zero beyond the inputs).
    std::vector<double> mDryScratch;
    std::vector<double*> mDryData;
    // The host bypass's blend: weight 0 is the effect's output, 1 the dry signal.
    dsp::SwitchCrossfade mHostBypassFade;
    bool mBlockRun = false;
    bool mEffectResting = false; // the host bypass is settled and the effect is not run
    std::vector<std::string> mParameterGroups;
    IEffectHost& mHost;
    std::unique_ptr<IEffect> mEffect;
    std::unique_ptr<IEditorLink> mEditor;
    // The reports toward the host made under the mutex, sent by FlushHostReports (UI thread).
    std::vector<IHostReport> mHostReports;
    std::vector<IHostReport> mSendingReports;
    bool mFlushingReports = false;
    std::vector<std::unique_ptr<IParameter>> mParameters;
    IControlUpdates mControlUpdates;
    std::vector<IPresetSlot> mPresets;
    std::vector<double*> mInputData;
    std::vector<double*> mOutputData;
    std::vector<IInputChannel> mInputChannels;
    std::vector<IOutputChannel> mOutputChannels;
    std::vector<std::string> mInputBusLabels;
    std::vector<std::string> mOutputBusLabels;
};

// Makes a core holding its effect for the host given (the binding that will hold it); null without
// memory. Each module passes its effect's one to the bindings it builds.
using ICoreFactory = std::unique_ptr<IEffectBase> (*)(IEffectHost& host);

} // namespace cindermill
