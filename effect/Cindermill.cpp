#include "effect/Cindermill.h"

#include "effect/CindermillIdentity.h"

#include <memory>
#include <new>
#include <utility>

namespace cindermill {

IEffectConfig Cindermill::Config() {
    IEffectConfig config;
    config.declaredParameterCount = kNumCindermillParams;
    config.channelText = "1-1 2-2";
    config.presetCount = Cindermill::kNumPresets;
    config.effectName = identity::kProductName;
    config.makerName = identity::kVendorName;
    config.version = identity::kVersionPacked;
    config.uniqueId = identity::kUniqueId;
    config.makerId = identity::kMakerId;
    config.latency = dsp::SaturatorEngine::kLatencySamples;
    // "Latency" moves it between the filters' own delay and this, while running.
    config.maxLatency = dsp::SaturatorEngine::kLatencySamples;
    config.midiInput = false;
    config.instrument = false;
    return config;
}

Cindermill::Cindermill(IEffectBase& core, CindermillEditorFactory makeEditor)
    : mCore(core), mMakeEditor(makeEditor) {
    // The engine member already holds its start-up state: provisional filters, band shapers on curve 0,
    // a pending 0.1 s fade-in at 44100 Hz and neutral mode settings.
    DefineParameters();
}

void InstallCindermill(IEffectBase& core, CindermillEditorFactory makeEditor) {
    // The editor is built between the parameters and the factory preset; it draws nothing until a window
    // opens.
    core.AttachEffect(std::make_unique<Cindermill>(core, makeEditor));
    core.StoreDefaultPreset("-");
}

std::unique_ptr<IEffectBase> CreateCindermill(IEffectHost& host,
                                              CindermillEditorFactory makeEditor) noexcept {
    try {
        auto core = std::make_unique<IEffectBase>(Cindermill::Config(), host);
        InstallCindermill(*core, makeEditor);
        return core;
    } catch (...) {
        return nullptr;
    }
}

std::unique_ptr<IEditorLink> Cindermill::BuildEditor(IEditorDelegate& delegate) {
    return mMakeEditor != nullptr ? mMakeEditor(delegate, mLevels) : nullptr;
}

void Cindermill::DefineParameters() {
    std::array<IParameter*, kNumCindermillParams> params{};
    for (int i = 0; i < kNumCindermillParams; ++i) {
        params[static_cast<std::size_t>(i)] = mCore.GetParam(i);
    }
    DefineCindermillParameters(params);
    mEngine.SetInputGainDb(0.0);
    mEngine.SetOutputGainDb(0.0);
    mEngine.SetSaturationPercent(0.0);
}

template <typename Apply>
void Cindermill::ForEachEngine(Apply apply) {
    apply(mEngine);
    if (!mLoadingState) {
        mCrossfade.ForEachCopy(apply);
    }
}

void Cindermill::OnReset() {
    std::lock_guard lock(mCore.GetMutex());
    const double rate = mCore.GetSampleRate();
    ForEachEngine([rate](dsp::SaturatorEngine& engine) { engine.Reset(rate); });
    mInputMeter.Prepare(rate);
    mOutputMeter.Prepare(rate);
    mLevels.Clear();
}

void Cindermill::OnParameterChanged(int paramIndex) {
    std::lock_guard lock(mCore.GetMutex());
    const IParameter* param = mCore.GetParam(paramIndex);
    if (param == nullptr) {
        return;
    }
    const double value = param->Value();
    switch (paramIndex) {
    case kInGain:
        ForEachEngine([value](dsp::SaturatorEngine& engine) { engine.SetInputGainDb(value); });
        break;
    case kOutGain:
        ForEachEngine([value](dsp::SaturatorEngine& engine) { engine.SetOutputGainDb(value); });
        break;
    case kSaturation:
        ForEachEngine([value](dsp::SaturatorEngine& engine) { engine.SetSaturationPercent(value); });
        break;
    case kBypass:
        mCore.RequestControlsRedraw();
        ForEachEngine([value](dsp::SaturatorEngine& engine) { engine.SetBypass(value != 0.0); });
        break;
    case kPresetSat:
        if (dsp::ModeFromValue(value) != mEngine.Mode()) {
            BeginCrossfade();
        }
        mEngine.SetMode(value);
        break;
    case kMix:
        ForEachEngine([value](dsp::SaturatorEngine& engine) { engine.SetMixPercent(value); });
        break;
    case kAutoGain:
        ForEachEngine([value](dsp::SaturatorEngine& engine) { engine.SetAutoGain(value != 0.0); });
        break;
    case kOversampling: {
        const int factor = OversamplingFactorFromValue(value);
        if (factor != mEngine.Oversampling()) {
            BeginCrossfade();
            mEngine.SetOversampling(factor);
        }
        break;
    }
    case kLatency: {
        const dsp::LatencyMode mode = value >= 0.5 ? dsp::LatencyMode::kMinimum : dsp::LatencyMode::kFixed;
        if (mode != mEngine.GetLatencyMode()) {
            BeginCrossfade();
            mEngine.SetLatencyMode(mode);
        }
        // The core declares what the engine delays by; the host hears of a change once no lock is held.
        mCore.SetLatencyFromEffect(mEngine.LatencySamples());
        break;
    }
    default:
        break;
    }
}

int OversamplingFactorFromValue(double value) {
    return value < 0.5 ? 2 : (value < 1.5 ? 4 : 8);
}

void Cindermill::BeginCrossfade() {
    // Before anything was heard there is nothing to crossfade from; a state load began its own.
    if (mEngine.HasProcessed() && !mLoadingState) {
        mCrossfade.Begin(mEngine, mEngine.SampleRate());
    }
}

void Cindermill::ProcessDoubleBlock(const double* const* inputs, double* const* outputs, int frames) {
    // The input is measured first: a host may hand the same buffers for both.
    mInputMeter.Process(inputs, dsp::LevelMeter::kChannels, frames);
    mCrossfade.Process(mEngine, inputs, outputs, frames);
    mOutputMeter.Process(outputs, dsp::LevelMeter::kChannels, frames);
    mLevels.Publish(mInputMeter, mOutputMeter);
    const IInputChannel* second = mCore.GetInputChannel(1);
    mLevels.SetChannels(second != nullptr && second->connected ? 2 : 1);
}

void Cindermill::OnRestingBlock(int frames) {
    mInputMeter.Process(nullptr, 0, frames);
    mOutputMeter.Process(nullptr, 0, frames);
    mLevels.Publish(mInputMeter, mOutputMeter);
}

bool Cindermill::SaveState(IStateChunk& chunk) {
    std::lock_guard lock(mCore.GetMutex());
    return chunk.AppendInt32(mCore.GetVersionCode()) && mCore.SerializeParams(chunk);
}

int Cindermill::LoadState(const IStateChunk& chunk, int position) {
    std::lock_guard lock(mCore.GetMutex());
    // A state of another product or of a version whose layout we do not know is refused before anything
    // changes; a state that is merely short still loads, its missing values becoming 0.
    int32_t versionCode = 0;
    const int valuesAt = position >= 0 ? chunk.ReadInt32(versionCode, position) : -1;
    if (valuesAt >= 0 && !IsKnownStateVersion(versionCode)) {
        return -1;
    }
    const bool heard = mEngine.HasProcessed();
    if (heard) {
        mCrossfade.Begin(mEngine, mEngine.SampleRate());
    }
    mLoadingState = true;
    // A state of an older release holds the values of the parameters it had.
    const int end = mCore.UnserializeParams(
        chunk, valuesAt, valuesAt >= 0 ? mCore.StateValueCount(versionCode) : kNumCindermillParams);
    mLoadingState = false;
    // Another preset or state is another level: Auto Gain matches it afresh.
    mEngine.RemeasureAutoGain();
    if (heard) {
        // The crossfade masks the change: the engine takes the new settings at once.
        mEngine.SettleSmoothing();
    } else {
        mEngine.StartFade(dsp::SaturatorEngine::kStateLoadFadeSeconds, false);
    }
    mCore.RequestControlsRedraw();
    return end;
}

void Cindermill::OnActivate(bool active) {
    std::lock_guard lock(mCore.GetMutex());
    // An engine that has not been heard since it was built holds nothing, and its start-up fade is
    // still to come: a session that starts is left exactly as it was.
    if (active && mEngine.HasProcessed()) {
        RestartEngine();
    }
}

void Cindermill::RestartEngine() {
    mCrossfade.Cancel();
    // Built in place: the engine is far too large for a temporary on a host thread's stack.
    const dsp::SimdPath path = mEngine.ActiveSimdPath();
    std::destroy_at(&mEngine);
    std::construct_at(&mEngine, path);
    // The order of a new instance: its settings, with the state's fade-in, at the rate of construction,
    // then the processing set-up at the current rate.
    for (int i = 0; i < kNumCindermillParams; ++i) {
        OnParameterChanged(i);
    }
    mEngine.StartFade(dsp::SaturatorEngine::kStateLoadFadeSeconds, false);
    mEngine.Reset(mCore.GetSampleRate());
}

bool Cindermill::IsKnownStateVersion(int32_t versionCode) const {
    return (versionCode >= kFirstStateVersionCode && versionCode <= kLastFiveValueStateVersionCode) ||
           (versionCode >= kMixAddedVersionCode && versionCode <= mCore.GetVersionCode());
}

int Cindermill::StateSizeAt(std::span<const uint8_t> bytes, int /*currentSize*/) {
    if (bytes.size() < sizeof(int32_t)) {
        return -1;
    }
    // The version code, little-endian, as IStateChunk writes it.
    const auto versionCode =
        static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                             static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
    if (!IsKnownStateVersion(versionCode)) {
        return -1;
    }
    return static_cast<int>(sizeof(int32_t) +
                            sizeof(double) * static_cast<std::size_t>(mCore.StateValueCount(versionCode)));
}

void Cindermill::OnPresetRestored() {
    std::lock_guard lock(mCore.GetMutex());
}

void Cindermill::OnResumeAfterBypass() {
    std::lock_guard lock(mCore.GetMutex());
    // What the engine held is not heard: no crossfade and no ramp is needed either.
    mCrossfade.Cancel();
    mEngine.EndFade();
    mEngine.SettleSmoothing();
}

} // namespace cindermill
