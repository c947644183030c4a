#pragma once

#include "core/IEditorDelegate.h"
#include "core/IEditorLink.h"

#include <cstdint>
#include <memory>
#include <span>

namespace cindermill {

class IStateChunk;

// The effect as the core sees it: the hooks it overrides, and nothing of a plug-in format. The core owns
// the effect and calls these with the meaning its own members of the same names give them (IEffectBase.h):
// OnReset, OnParameterChanged, OnActivate and OnPresetRestored with the plug-in mutex held by the core,
// ProcessDoubleBlock inside a block's processing, SaveState and LoadState inside every state exchange,
// OnRestingBlock for each block it rests through a host bypass and OnResumeAfterBypass when it runs again
// after resting, BuildEditor once, when the core attaches it. The effect reaches the core's services
// (parameters, sample rate, mutex, state helpers) through the core it was made for.
class IEffect {
public:
    virtual ~IEffect() = default;

    // After the sample rate and block size changed.
    virtual void OnReset() {}
    // After parameter paramIndex got a new value.
    virtual void OnParameterChanged(int /*paramIndex*/) {}
    // When the host activates or deactivates processing.
    virtual void OnActivate(bool /*active*/) {}
    // One 64-bit block of the inputs into the outputs.
    virtual void ProcessDoubleBlock(const double* const* inputs, double* const* outputs, int frames) = 0;
    // Appends the effect's state; false when it could not be written.
    virtual bool SaveState(IStateChunk& chunk) = 0;
    // Applies a state from position on; the end position, or -1 when the data ran out or is refused.
    virtual int LoadState(const IStateChunk& chunk, int position) = 0;
    // After a preset was applied.
    virtual void OnPresetRestored() {}
    // Just before the effect runs again after resting through a host bypass (mutex held).
    virtual void OnResumeAfterBypass() {}
    // A block of frames the effect rested through (the host bypass played the dry signal), inside the
    // block's processing: nothing to process, but what follows time (the meters' fall) may move on.
    virtual void OnRestingBlock(int /*frames*/) {}
    // The length of the state that bytes begin with, as LoadState reads it, or -1 when bytes begin no
    // state the effect reads. Only the first bytes are looked at; an effect whose state begins with a
    // version code answers for states of older releases too. currentSize is the length of the state the
    // effect writes now, the answer by default.
    virtual int StateSizeAt(std::span<const uint8_t> /*bytes*/, int currentSize) { return currentSize; }
    // Makes the effect's editor over delegate, or null when this build has none (the core attaches it).
    virtual std::unique_ptr<IEditorLink> BuildEditor(IEditorDelegate& /*delegate*/) { return nullptr; }
};

// Makes an effect's editor over the face it is given, or null. A module with a window passes the
// effect's editor library's function to the effect; one without (the LV2 plug-in) passes none.
using IEditorFactory = std::unique_ptr<IEditorLink> (*)(IEditorDelegate& delegate);

} // namespace cindermill
