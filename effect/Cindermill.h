#pragma once

#include "core/IEffect.h"
#include "core/IEffectBase.h"
#include "effect/dsp/EngineCrossfade.h"
#include "effect/dsp/LevelMeter.h"
#include "effect/dsp/SaturatorEngine.h"

#include <array>
#include <memory>
#include <span>
#include <string_view>

namespace cindermill {

// Parameter indexes of the effect; the enumerator names also name the parameters in preset text. The
// parameters of release 1.0 come first; those added since are appended, never inserted, so that every
// index keeps its meaning in hosts' projects.
enum ECindermillParam : int {
    kInGain = 0,
    kOutGain,
    kSaturation,
    kBypass,
    kPresetSat,
    // Added in 1.1.0.
    kMix,
    kAutoGain,
    kOversampling,
    kLatency,
    kNumCindermillParams
};

// The enumerator names of the parameters, by index, as preset text writes them.
inline constexpr std::array<std::string_view, kNumCindermillParams> kCindermillParamEnumNames = {
    "kInGain", "kOutGain",  "kSaturation",   "kBypass", "kPresetSat",
    "kMix",    "kAutoGain", "kOversampling", "kLatency"};

// The values of the list parameters, by plain value.
inline constexpr std::array<std::string_view, 3> kOversamplingTexts = {"2x", "4x", "8x"};
inline constexpr std::array<std::string_view, 2> kLatencyTexts = {"Fixed", "Minimum"};
inline constexpr double kDefaultOversampling = 1.0; // 4x
inline constexpr double kDefaultLatency = 0.0;      // Fixed
// The factor of an "Oversampling" plain value: 0 is 2, 1 is 4, 2 (and above) is 8.
int OversamplingFactorFromValue(double value);
// The version code of the release that added Mix, Auto Gain, Oversampling and Latency (1.1.0).
inline constexpr int32_t kMixAddedVersionCode = 10100;

// Defines the effect's parameters on params (by index, at least kNumCindermillParams of them): names,
// ranges, steps, shapes and defaults. The core's list and the LV2 UI's own model are made by this one
// definition.
void DefineCindermillParameters(std::span<IParameter* const> params);

class Cindermill;

// Makes the effect's editor over the face it is given and the effect's levels (the publication the meters
// read), or null. A module with a window passes the effect's editor library's function; one without passes
// none.
using CindermillEditorFactory = std::unique_ptr<IEditorLink> (*)(IEditorDelegate& delegate,
                                                                 dsp::LevelPublication& levels);

// The stereo two-band saturator: identity, parameters, factory preset and state hooks around the
// processing engine. It is built once for every format: the core it was made for owns it and calls its
// hooks; it knows no binding and no host.
class Cindermill final : public IEffect {
public:
    static constexpr int kNumPresets = 20;

    // The core's configuration of the effect.
    static IEffectConfig Config();

    // Defines the parameters on core (made with Config()); makeEditor (none: no editor) builds the editor
    // when the core attaches the effect.
    explicit Cindermill(IEffectBase& core, CindermillEditorFactory makeEditor = nullptr);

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
    // state of release 1.0 holds the first five values; the parameters added since get their defaults. A
    // version code no release wrote, or one newer than this release, refuses the state (-1) before
    // anything changes.
    int LoadState(const IStateChunk& chunk, int position) override;
    // The length of a state by its version code: 44 bytes for 1.0, 76 from 1.1 on; -1 for a code that
    // LoadState refuses.
    int StateSizeAt(std::span<const uint8_t> bytes, int currentSize) override;
    // Activation after audio was heard restarts the engine as a new instance with the same settings
    // would start: nothing it held is heard, and the start-up fade runs again.
    void OnActivate(bool active) override;
    // Takes and releases the plug-in mutex.
    void OnPresetRestored() override;
    // The engine was not run through a host bypass and what it held is not heard: a fade-in started
    // meanwhile (a state load, a new sample rate) ends, so that the effect comes back at its level.
    void OnResumeAfterBypass() override;
    // The meters fall as in silence while the effect rests.
    void OnRestingBlock(int frames) override;
    // The editor of the factory given at construction, or none.
    std::unique_ptr<IEditorLink> BuildEditor(IEditorDelegate& delegate) override;

    [[nodiscard]] const dsp::SaturatorEngine& Engine() const { return mEngine; }
    // The input and output levels of the last block, for the editor's meters (read on any thread). The
    // LV2 UI, whose effect hears no audio, stores there what the plug-in's level ports report.
    [[nodiscard]] dsp::LevelPublication& Levels() { return mLevels; }

private:
    // The releases whose states this one reads: 1.0.0 to 1.0.3 (five values), then 1.1.0 up to this one.
    static constexpr int32_t kFirstStateVersionCode = 10000;
    static constexpr int32_t kLastFiveValueStateVersionCode = 10003;

    void DefineParameters();
    [[nodiscard]] bool IsKnownStateVersion(int32_t versionCode) const;
    // Calls apply on the engine, and on the copies of it still heard from before a change (not while a
    // state is applied).
    template <typename Apply>
    void ForEachEngine(Apply apply);

    // Rebuilds the engine as construction, the current settings and the sample rate make it.
    void RestartEngine();
    // Starts the engine crossfade before a change the engine cannot make smoothly, once anything was heard.
    void BeginCrossfade();

    IEffectBase& mCore;
    CindermillEditorFactory mMakeEditor;
    dsp::SaturatorEngine mEngine;
    dsp::EngineCrossfade mCrossfade;
    // Audio thread only: the levels of the effect's input and output, handed to mLevels after each block.
    dsp::LevelMeter mInputMeter;
    dsp::LevelMeter mOutputMeter;
    dsp::LevelPublication mLevels;
    // Raised while a state is applied: its values go to the engine only, the copies play on as they were.
    bool mLoadingState = false;
};

// Gives core (made with Cindermill::Config()) a new Cindermill: the parameters defined, the editor of
// makeEditor attached (none without one), the factory preset "-" captured.
void InstallCindermill(IEffectBase& core, CindermillEditorFactory makeEditor = nullptr);

// A core holding a new Cindermill (InstallCindermill), as a binding's host needs it; null without memory.
std::unique_ptr<IEffectBase> CreateCindermill(IEffectHost& host,
                                              CindermillEditorFactory makeEditor = nullptr) noexcept;

namespace detail {
struct NoHostHolder {
    IEffectNoHost noHost;
};
} // namespace detail

// A core holding Cindermill with no host behind it, for the tools, benches and tests that run the effect
// on its own (the modules' bindings make theirs with CreateCindermill). Its channels are connected and its
// bypass delay line made, as every binding leaves them.
class CindermillCore : private detail::NoHostHolder, public IEffectBase {
public:
    explicit CindermillCore(CindermillEditorFactory makeEditor = nullptr)
        : IEffectBase(Cindermill::Config(), noHost) {
        ConnectEveryChannel();
        InstallCindermill(*this, makeEditor);
    }

    [[nodiscard]] Cindermill& Effect() const { return static_cast<Cindermill&>(*GetEffect()); }
    [[nodiscard]] const dsp::SaturatorEngine& Engine() const { return Effect().Engine(); }
};

} // namespace cindermill
