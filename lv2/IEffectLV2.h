#pragma once

#include "core/IEffectBase.h"
#include "core/IEffectHost.h"
#include "lv2/ILv2PortPlan.h"

#include <cstdint>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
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

// The LV2 binding of the plug-in core: it holds the core (which holds the effect) and is its host. It
// plays one of two roles:
// - the plug-in (the DSP library): the host owns every value as a port; run() applies the control inputs
//   that changed through the core's route, runs the block (or the host-bypass path) and reports the
//   latency; the state extension carries the core's host state;
// - the UI's model (the UI library, a process of its own for all the plug-in knows): the same parameters
//   with the editor attached; the host's port events move the controls, and the editor's changes go to
//   the host as port writes, framed by touch gestures.
// Nothing is shared between the two roles but the ports.
//
// The entry points (lv2/Lv2PluginEntry.cpp, lv2/Lv2UiEntry.cpp) call these functions; none of them lets
// an exception out, and each copes with what a host that breaks the format's rules does (run before
// activate, unconnected ports, blocks longer than announced, values outside the ranges, damaged state).
// How the binding reaches an effect's levels (both may be null: the level outputs then report silence).
struct ILv2LevelBridge {
    // Plug-in role, after each run (audio thread, the plug-in mutex held): the levels to report.
    void (*read)(IEffectBase& core, ILv2Levels& levels) = nullptr;
    // UI role: the levels the plug-in reported, as the host's port events bring them.
    void (*write)(IEffectBase& core, const ILv2Levels& levels) = nullptr;
};

class IEffectLV2 final : public IEffectHost {
public:
    // Makes the core with makeCore, connects every channel, creates the bypass delay line and names the
    // buses. Throws std::bad_alloc when the core cannot be made.
    explicit IEffectLV2(ICoreFactory makeCore, ILv2LevelBridge levels = {});

    // The core this binding holds.
    [[nodiscard]] IEffectBase& Core() const { return *mCore; }

    // Plug-in role ---------------------------------------------------------------------------------------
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

    // UI role ----------------------------------------------------------------------------------------------
    // Plans the ports and keeps the host's write function and its touch and resize features (optional),
    // and the scale factor among its options (ui:scaleFactor, an atom:Float; 0 when the host gives none).
    bool AttachUiHost(LV2UI_Write_Function write, LV2UI_Controller controller,
                      const LV2_Feature* const* features, int channels = 2);
    [[nodiscard]] double HostScaleFactor() const { return mHostScaleFactor; }
    // A control port's value from the host (float protocol only): the parameter follows through the
    // core's route and the editor's controls with it. Values for a parameter the user is dragging are
    // the host's echo of our own writes and are not applied. A level output's value goes to the effect's
    // levels, which the editor's meters read.
    void PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) noexcept;

    [[nodiscard]] const ILv2PortPlan& Ports() const { return mPorts; }

    // The core's host --------------------------------------------------------------------------------------
    [[nodiscard]] int ApiKind() const override { return kApiLv2; }
    // UI role: touch(port, true); nothing in the plug-in role.
    void BeginGesture(int paramIndex) override;
    // UI role: writes the parameter's plain value to its port.
    void ReportValue(int paramIndex, double normalized) override;
    // UI role: touch(port, false).
    void EndGesture(int paramIndex) override;
    // UI role: asks the host through its resize feature.
    void ResizeEditor(int width, int height) override;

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
    // UI role.
    LV2UI_Write_Function mWrite = nullptr;
    LV2UI_Controller mController = nullptr;
    const LV2UI_Touch* mTouch = nullptr;
    const LV2UI_Resize* mResize = nullptr;
    std::vector<int> mGestures; // open gestures per parameter
    ILv2LevelBridge mLevelBridge;
    ILv2Levels mUiLevels; // the levels the host's port events brought
    double mHostScaleFactor = 0.0;
};

} // namespace cindermill
