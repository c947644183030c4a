#pragma once

#include "core/IEffectBase.h"
#include "core/IEffectHost.h"
#include "lv2/ILv2PortPlan.h"

#include <cstdint>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <memory>
#include <string>
#include <vector>

namespace cindermill {

// Block length the scratch buffers get when the host announces no maximum; longer runs are processed in
// pieces of this many samples.
inline constexpr int kLv2DefaultBlockFrames = 4096;
// Longest piece the scratch buffers are sized for, whatever maximum the host announces.
inline constexpr int kLv2MaxBlockFrames = 1 << 16;

// Reads the effect's levels for the level outputs after each run (audio thread, the plug-in mutex held).
using ILv2LevelReader = void (*)(IEffectBase& core, ILv2Levels& levels);

// The LV2 binding of the plug-in core in the plug-in (DSP) library: it holds the core (which holds the
// effect, without an editor) and is its host. The host owns every value as a port; run() applies the
// control inputs that changed through the core's route, runs the block (or the host-bypass path) and
// reports the latency; the state extension carries the core's host state. The UI library shares nothing
// with it but the ports (lv2/ILv2UiModel.h).
//
// The entry points (lv2/Lv2PluginEntry.cpp) call these functions; none of them lets an exception out, and
// each copes with what a host that breaks the format's rules does (run before activate, unconnected
// ports, blocks longer than announced, values outside the ranges, damaged state).
class IEffectLV2 final : public IEffectHost {
public:
    // Makes the core with makeCore, connects every channel, creates the bypass delay line and names the
    // buses. Throws std::bad_alloc when the core cannot be made.
    // readLevels (none: the level outputs report silence) fills the level outputs.
    explicit IEffectLV2(ICoreFactory makeCore, ILv2LevelReader readLevels = nullptr);

    // The core this binding holds.
    [[nodiscard]] IEffectBase& Core() const { return *mCore; }

    // Reads the features (URID map and options, both optional), plans the ports, recalls preset 0 and
    // sets up processing for the sample rate and the announced maximum block length. False when the
    // plug-in cannot run (no memory, a sample rate that is not positive and finite).
    // channels is the plug-in's audio channel count: 2, or 1 for the mono plug-in, whose second channel
    // reads silence and is not written, as in the other formats' 1-1 layout.
    bool InstantiatePlugin(double sampleRate, const LV2_Feature* const* features, const std::string& stateKey,
                           int channels = 2);
    // Stores the host's buffer of a port (null disconnects it); unknown ports are ignored.
    void ConnectPort(uint32_t port, void* data) noexcept;
    void Activate() noexcept;
    void Deactivate() noexcept;
    // One run of the host: the latency output, then (when active) the changed control inputs and
    // frames samples of audio, split into pieces the scratch buffers hold, then the level outputs. Before
    // activate, every connected audio output gets silence. Allocates nothing; takes only the plug-in mutex.
    void Run(uint32_t frames) noexcept;
    // The state extension: exactly the core's host state (SaveHostState), one atom:Chunk under the key.
    LV2_State_Status SaveLv2State(LV2_State_Store_Function store, LV2_State_Handle handle) noexcept;
    // Restores a chunk under the key whole or not at all; without one, the settings stay as they are
    // (hosts restore an empty state to load presets made of ports only). The host keeps the ports' values
    // as part of the same state and restores them too, so they stay the truth: the next run applies every
    // connected control input again, and a chunk that disagrees with the ports gives way to them (what the
    // host shows is what is heard).
    LV2_State_Status RestoreLv2State(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle) noexcept;

    [[nodiscard]] const ILv2PortPlan& Ports() const { return mPorts; }
    // The ports of core's plug-in with channels audio channels each way (at most the core's).
    [[nodiscard]] static ILv2PortPlan PortPlanOf(const IEffectBase& core, int channels);

    // The core's host: the plug-in has no editor, so no gesture or value report ever comes.
    [[nodiscard]] int ApiKind() const override { return kApiLv2; }
    void BeginGesture(int /*paramIndex*/) override {}
    void ReportValue(int /*paramIndex*/, double /*normalized*/) override {}
    void EndGesture(int /*paramIndex*/) override {}

private:
    void ReadPluginOptions(const LV2_Feature* const* features, int& maxBlock);
    void ApplyControlPorts();
    void WriteOutputSilence(uint32_t frames);
    void WriteLevelPorts();
    [[nodiscard]] float* PortBuffer(uint32_t port) const {
        return port < mPortData.size() ? mPortData[port] : nullptr;
    }

    std::unique_ptr<IEffectBase> mCore;
    ILv2PortPlan mPorts;
    // Plug-in role.
    std::vector<float*> mPortData;
    std::vector<float> mLastPortValue; // NaN: not read yet
    std::vector<const float*> mInputPieces;
    std::vector<float*> mOutputPieces;
    bool mActive = false;
    LV2_URID mChunkType = 0;
    LV2_URID mStateKey = 0;
    ILv2LevelReader mReadLevels = nullptr;
};

} // namespace cindermill
