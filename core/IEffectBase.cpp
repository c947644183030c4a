/*
 * Builds the format-independent core from a configuration and routes calls between the effect it
 * owns, the attached editor and the host. The constructor fills the parameter list, preset bank
 * and channel tables. AttachEffect then hands over the effect, which builds its editor over this
 * object. Hooks for reset, parameter changes, activation and restored presets lock the recursive
 * mutex before they reach the effect, while the block-level hooks take no lock themselves. Latency
 * changes are recorded where they happen and told to the host in a separate step.
 */
#include "core/IEffectBase.h"

#include "core/IText.h"

#include <algorithm>
#include <cmath>

namespace cindermill {

// Negative counts and latencies are raised to 0, and the maximum latency is never below the
// initial one: latency 64 with maxLatency 0 gives a maximum of 64.
IEffectBase::IEffectBase(const IEffectConfig& config, IEffectHost& host)
    : mDeclaredParameterCount(std::max(config.declaredParameterCount, 0)), mUniqueId(config.uniqueId),
      mMakerId(config.makerId), mVersion(config.version), mInstrument(config.instrument),
      mMidiInput(config.midiInput), mLatency(std::max(config.latency, 0)),
      mMaxLatency(std::max({config.maxLatency, config.latency, 0})), mHost(host) {
    for (int i = 0; i < mDeclaredParameterCount; ++i) {
        mParameters.push_back(std::make_unique<IParameter>());
    }
    mPresets.resize(static_cast<std::size_t>(std::max(config.presetCount, 0)));
    // Room for the plain state of the declared parameters, so that capturing the current settings into
    // an empty slot does not allocate; StoreDefaultPreset widens this to the real state's size.
    const std::size_t stateSize = 4 + 8 * static_cast<std::size_t>(mDeclaredParameterCount);
    // Ten declared parameters reserve 4 + 8 * 10 = 84 bytes in every slot.
    for (IPresetSlot& slot : mPresets) {
        slot.chunk.Reserve(stateSize);
    }
    CopyFixedText(mEffectName, config.effectName);
    CopyFixedText(mMakerName, config.makerName);
    CreateChannels(config.channelText);
    // Must follow the loop that creates the parameters, as the size is taken from the list's
    // length.
    mControlUpdates.Resize(GetParameterCount());
}

IEffectBase::~IEffectBase() {
    // The editor's controls point at this object: let it go before anything else, then the effect.
    mEditor.reset();
    // Members die in reverse order of declaration, so without this explicit reset the parameters,
    // presets and channel records would be destroyed while the effect still exists.
    mEffect.reset();
}

// Only the first effect is kept; a later one is destroyed when the call returns, and the attached
// one stays.
void IEffectBase::AttachEffect(std::unique_ptr<IEffect> effect) {
    if (!effect || mEffect) {
        return;
    }
    // Stored before BuildEditor runs, so the editor under construction already finds the effect
    // through this object.
    mEffect = std::move(effect);
    // Room for every report one change of every parameter can make, so that the usual edits queue
    // without allocating.
    mHostReports.reserve(3 * static_cast<std::size_t>(GetParameterCount()) + 4);
    // With 10 parameters both vectors have room for at least 3 * 10 + 4 = 34 reports.
    mSendingReports.reserve(mHostReports.capacity());
    AttachEditor(mEffect->BuildEditor(*this));
}

// Inputs and outputs are sized separately to their largest count over all pairs, so pairs of 1 in,
// 2 out and 2 in, 1 out give two channels on each side. Text that yields no pair leaves every
// table empty.
void IEffectBase::CreateChannels(std::string_view channelText) {
    mChannelPairs = ParseChannelText(channelText);
    int maxInputs = 0;
    int maxOutputs = 0;
    for (const IChannelPair& pair : mChannelPairs) {
        maxInputs = std::max(maxInputs, pair.inputs);
        maxOutputs = std::max(maxOutputs, pair.outputs);
    }
    mInputData.assign(static_cast<std::size_t>(maxInputs), nullptr);
    mOutputData.assign(static_cast<std::size_t>(maxOutputs), nullptr);
    mDryData.assign(static_cast<std::size_t>(maxOutputs), nullptr);
    mInputChannels.resize(static_cast<std::size_t>(maxInputs));
    mOutputChannels.resize(static_cast<std::size_t>(maxOutputs));
    // Each record keeps the address of its entry in the pointer table, so attaching a buffer to a
    // channel changes the array the effect is given. The tables must not be resized after this, or
    // the addresses would dangle.
    for (std::size_t i = 0; i < mInputChannels.size(); ++i) {
        mInputChannels[i].dataSlot = &mInputData[i];
    }
    for (std::size_t i = 0; i < mOutputChannels.size(); ++i) {
        mOutputChannels[i].dataSlot = &mOutputData[i];
    }
}

// The effect's hooks and the host's answers -----------------------------------------------------------------

void IEffectBase::OnReset() {
    std::lock_guard lock(mMutex);
    if (mEffect) {
        mEffect->OnReset();
    }
}

void IEffectBase::OnParameterChanged(int paramIndex) {
    std::lock_guard lock(mMutex);
    if (mEffect) {
        // The hook may call SetLatencyFromEffect, which can lock the mutex again because it is
        // recursive. Comparing before and after finds the parameter responsible: a move from 0 to
        // 256 records paramIndex, while setting the same latency leaves the earlier record.
        const int latency = mLatency;
        mEffect->OnParameterChanged(paramIndex);
        if (mLatency != latency) {
            mLatencyParameter = paramIndex;
        }
    }
}

void IEffectBase::ProcessDoubleBlock(const double* const* inputs, double* const* outputs, int frames) {
    if (mEffect) {
        mEffect->ProcessDoubleBlock(inputs, outputs, frames);
    } else {
        CopyInputsToOutputs(inputs, outputs, frames);
    }
}

void IEffectBase::OnActivate(bool active) {
    std::lock_guard lock(mMutex);
    if (mEffect) {
        mEffect->OnActivate(active);
    }
}

void IEffectBase::ProcessMidiMessage(const IMidiMessage& message) {
    SendMidiMessage(message);
}

bool IEffectBase::SaveState(IStateChunk& chunk) {
    return mEffect ? mEffect->SaveState(chunk) : SerializeParams(chunk);
}

int IEffectBase::LoadState(const IStateChunk& chunk, int position) {
    return mEffect ? mEffect->LoadState(chunk, position) : UnserializeParams(chunk, position);
}

void IEffectBase::ShowHostParameterMenu(int paramIndex, int x, int y) {
    // Queued gestures and values go out first, so the host has heard them before its menu opens.
    FlushHostReports();
    mHost.ShowParameterMenu(paramIndex, x, y);
}

bool IEffectBase::HasHostParameterMenu() const {
    return mHost.HasParameterMenu();
}

bool IEffectBase::IsRenderingOffline() {
    return mHost.IsRenderingOffline();
}

int64_t IEffectBase::GetSamplePosition() {
    return mHost.GetSamplePosition();
}

double IEffectBase::GetHostTempo() {
    return mHost.GetHostTempo();
}

void IEffectBase::GetTimeSignature(int& numerator, int& denominator) {
    mHost.GetTimeSignature(numerator, denominator);
}

void IEffectBase::GetTransportInfo(ITransportInfo& info) {
    mHost.GetTransportInfo(info);
}

int IEffectBase::GetApiKind() const {
    return mHost.ApiKind();
}

void IEffectBase::ResizeEditor(int width, int height) {
    mHost.ResizeEditor(width, height);
}

bool IEffectBase::SendMidiMessage(const IMidiMessage& message) {
    return mHost.SendMidiMessage(message);
}

void IEffectBase::AttachEditor(std::unique_ptr<IEditorLink> editor) {
    if (!editor) {
        return;
    }
    std::lock_guard lock(mMutex);
    // Values go straight to the editor here, not through mControlUpdates, and the editor is stored
    // only once it is fully set up.
    for (int i = 0; i < GetParameterCount(); ++i) {
        editor->SetControlsFromParameter(i, mParameters[static_cast<std::size_t>(i)]->GetNormalizedValue(),
                                         true);
    }
    editor->CreateDrawBitmaps();
    mEditor = std::move(editor);
}

void IEffectBase::SetLatencyFromEffect(int samples) {
    std::lock_guard lock(mMutex);
    // With a maximum of 512, a request for 1000 gives 512 and one for -5 gives 0. The limit also
    // keeps SetDelay within the room CreateBypassDelayLine reserved.
    const int latency = std::clamp(samples, 0, mMaxLatency);
    if (latency == mLatency) {
        return;
    }
    mLatency = latency;
    if (mDelayLine) {
        mDelayLine->SetDelay(mLatency);
    }
    // Raised last, when the new latency and delay are in place; the host is not called here
    // because the mutex is held.
    mLatencyReportPending = true;
}

void IEffectBase::FlushLatencyReport() {
    // Testing and clearing in one atomic step lets only one of several callers send the report.
    // Clearing before the host call means a change made during that call raises the flag again and
    // is not lost.
    if (mLatencyReportPending.exchange(false, std::memory_order_acq_rel)) {
        mHost.ReportLatencyChange();
    }
}

void IEffectBase::OnPresetRestored() {
    std::lock_guard lock(mMutex);
    if (mEffect) {
        mEffect->OnPresetRestored();
    }
}

// Takes no lock, as RunBlock calls it with the mutex already held.
void IEffectBase::OnResumeAfterBypass() {
    if (mEffect) {
        mEffect->OnResumeAfterBypass();
    }
}

void IEffectBase::OnRestingBlock(int frames) {
    if (mEffect) {
        mEffect->OnRestingBlock(frames);
    }
}

// Identity ------------------------------------------------------------------------------------------------

int IEffectBase::GetVersionCode() const {
    // The version is packed as 16 bits of major and 8 bits each for the other two: 0x00010203
    // gives 1 * 10000 + 2 * 100 + 3 = 10203. Codes stay distinct as long as the lower two numbers
    // are below 100.
    const int major = (mVersion >> 16) & 0xFFFF;
    const int minor = (mVersion >> 8) & 0xFF;
    const int third = mVersion & 0xFF;
    return major * 10000 + minor * 100 + third;
}

void IEffectBase::SetHostFromName(std::string_view name) {
    mHostKind = IdentifyHost(name);
    // Any version stored earlier is dropped, so SetHostVersion has to come after this call.
    mHostVersion = 0;
}

// Channels ------------------------------------------------------------------------------------------------

bool IEffectBase::LegalIO(int inputs, int outputs) const {
    // Both counts must match within one pair: with pairs 1-1 and 2-2, (1, 2) is refused but (-1,
    // 2) is accepted. Without pairs nothing is legal.
    return std::any_of(
        mChannelPairs.begin(), mChannelPairs.end(), [inputs, outputs](const IChannelPair& pair) {
            return (inputs < 0 || inputs == pair.inputs) && (outputs < 0 || outputs == pair.outputs);
        });
}

IInputChannel* IEffectBase::GetInputChannel(int index) {
    return index >= 0 && index < NumInputChannels() ? &mInputChannels[static_cast<std::size_t>(index)]
                                                    : nullptr;
}

IOutputChannel* IEffectBase::GetOutputChannel(int index) {
    return index >= 0 && index < NumOutputChannels() ? &mOutputChannels[static_cast<std::size_t>(index)]
                                                     : nullptr;
}

namespace {

// An index past the end appends at the next free position, not at the index itself: index 3 on an
// empty list becomes label 0.
void NameBus(std::vector<std::string>& labels, int index, std::string_view text) {
    if (index < 0) {
        return;
    }
    const auto position = static_cast<std::size_t>(index);
    if (position < labels.size()) {
        labels[position] = std::string(text);
    } else {
        labels.emplace_back(text);
    }
}

} // namespace

void IEffectBase::NameInputBus(int index, std::string_view text) {
    // Negative indexes pass this test and are dropped by NameBus.
    if (index <= 1) {
        NameBus(mInputBusLabels, index, text);
    }
}

void IEffectBase::NameOutputBus(int index, std::string_view text) {
    NameBus(mOutputBusLabels, index, text);
}

// Parameters ----------------------------------------------------------------------------------------------

IParameter* IEffectBase::GetParam(int index) {
    // The pointer stays valid when AddParameter grows the list, since each parameter is a separate
    // heap object.
    return index >= 0 && index < GetParameterCount() ? mParameters[static_cast<std::size_t>(index)].get()
                                                     : nullptr;
}

const IParameter* IEffectBase::GetParam(int index) const {
    return index >= 0 && index < GetParameterCount() ? mParameters[static_cast<std::size_t>(index)].get()
                                                     : nullptr;
}

void IEffectBase::SetDeclaredParameterCount(int count) {
    // Never creates parameters: a count of 20 on a list of 12 gives 12.
    mDeclaredParameterCount = std::clamp(count, 0, GetParameterCount());
}

// The declared count is left alone, so the new parameter stays out of state and presets until
// SetDeclaredParameterCount includes it.
IParameter& IEffectBase::AddParameter() {
    mParameters.push_back(std::make_unique<IParameter>());
    mControlUpdates.Resize(GetParameterCount());
    return *mParameters.back();
}

} // namespace cindermill
