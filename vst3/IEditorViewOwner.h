#pragma once
// What an editor view needs of the plug-in that made it, and no more: the view is built on this face, so
// it knows nothing else of the binding (which in turn makes views and asks them to resize).

namespace cindermill {

class IEditorLink;
class IEffectVST3View;

class IEditorViewOwner {
public:
    virtual ~IEditorViewOwner() = default;

    // Enters view in the list of open views and holds a reference on the plug-in for as long as the view
    // exists.
    virtual void AttachView(IEffectVST3View* view) = 0;
    // Takes view off the list (finding nothing there after terminate emptied it) and lets go of the
    // view's reference: the plug-in may be destroyed in the call.
    virtual void DetachView(IEffectVST3View* view) = 0;
    // The effect's editor, or null when the effect has none.
    [[nodiscard]] virtual IEditorLink* ViewEditor() const = 0;
};

} // namespace cindermill
