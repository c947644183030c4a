#pragma once

#include "effect/dsp/EngineCrossfade.h"
#include "effect/dsp/SaturatorEngine.h"
#include "format/IEffectFormat.h"

#include <array>
#include <string_view>

namespace cindermill {

// Parameter indexes of the effect; the enumerator names also name the parameters in preset text.
enum ECindermillParam : int { kInGain = 0, kOutGain, kSaturation, kBypass, kPresetSat, kNumCindermillParams };

// The enumerator names of the parameters, by index, as preset text writes them.
inline constexpr std::array<std::string_view, kNumCindermillParams> kCindermillParamEnumNames = {
    "kInGain", "kOutGain", "kSaturation", "kBypass", "kPresetSat"};

class ITextControl;

// The stereo two-band saturator plug-in: identity, parameters, factory preset and state hooks around the
// processing engine. One object is at once plug-in core, format binding and effect; the build chooses the
// binding (IEffectFormat is the VST 3 one in the VST 3 module), so this code names no format.
class Cindermill final : public IEffectFormat {
public:
    static constexpr int kNumPresets = 20;

    Cindermill();

    // Follows a new sample rate: redesigns the engine when the integer rate changed.
    void OnReset() override;
    // Hands the parameter's current value to the engine.
    void OnParameterChanged(int paramIndex) override;
    // Runs the engine over channels 0 and 1 of inputs and outputs (and, for a short while after a
    // change of mode or state, the engine as it was before, crossfading from it).
    void ProcessDoubleBlock(const double* const* inputs, double* const* outputs, int frames) override;
    // Writes the version code, then the parameter values.
    bool SaveState(IStateChunk& chunk) override;
    // Reads the parameter values after the version code and refreshes the editor. While audio plays, the
    // engine as it was goes on being heard and crossfades into the engine with the new settings once
    // they reach the output; before anything was heard they apply at once behind the start-up fade. A
    // version code this effect never wrote refuses the state (-1) before anything changes.
    int LoadState(const IStateChunk& chunk, int position) override;
    // Activation after audio was heard restarts the engine as a new instance with the same settings
    // would start: nothing it held is heard, and the start-up fade runs again.
    void OnActivate(bool active) override;
    // Takes and releases the plug-in mutex.
    void OnPresetRestored() override;
    // The engine was not run through a host bypass and what it held is not heard: a fade-in started
    // meanwhile (a state load, a new sample rate) ends, so that the effect comes back at its level.
    void OnResumeAfterBypass() override;

    [[nodiscard]] const dsp::SaturatorEngine& Engine() const { return mEngine; }
    // The editor's line for preset messages (null when no editor could be made).
    [[nodiscard]] ITextControl* MessageLine() const { return mMessageLine; }

private:
    // Versions 1.0.0 up to this one share the state layout.
    static constexpr int32_t kOldestStateVersionCode = 10000;

    void DefineParameters();
    [[nodiscard]] bool IsKnownStateVersion(int32_t versionCode) const;
    // Makes the graphics context with its controls and attaches it to the core.
    void BuildEditor();
    // Calls apply on the engine, and on the copies of it still heard from before a change (not while a
    // state is applied).
    template <typename Apply>
    void ForEachEngine(Apply apply);

    // Rebuilds the engine as construction, the current settings and the sample rate make it.
    void RestartEngine();

    dsp::SaturatorEngine mEngine;
    dsp::EngineCrossfade mCrossfade;
    // Raised while a state is applied: its values go to the engine only, the copies play on as they were.
    bool mLoadingState = false;
    ITextControl* mMessageLine = nullptr;
    // Raised by the preset button while it applies a clipboard text.
    bool mPresetLoading = false;
};

} // namespace cindermill
