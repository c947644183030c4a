#pragma once

namespace cindermill {

// What the plug-in core needs from its editor's graphics context. The core owns the attached editor
// through this interface and never sees the editor's own types. The core calls it only on the UI thread
// (from IEffectBase::UpdateEditorControls, and once from AttachEditor while the plug-in is built): changes
// made on other threads reach it through the core's lock-free hand-over.
class IEditorLink {
public:
    virtual ~IEditorLink() = default;

    // Hands a parameter value to every control bound to paramIndex (and to the first auxiliary binding of
    // each control that names it). A value that is not normalised is clamped into the parameter's range
    // and normalised first. The control that made a change itself (a user gesture) is not called back.
    virtual void SetControlsFromParameter(int paramIndex, double value, bool isNormalized) = 0;

    // Creates the off-screen bitmap the controls draw into, at the editor's size.
    virtual void CreateDrawBitmaps() = 0;

    // Marks every control for redraw without sending its value back to the plug-in.
    virtual void MarkAllControlsDirty() = 0;
};

} // namespace cindermill
