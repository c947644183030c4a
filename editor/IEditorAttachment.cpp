/*
 * Ties one window opening to its owner's lifetime. Open has the graphics context open its window
 * and keeps the opening number it returns; IsOpen and the destructor compare that number with the
 * context's current one. When they differ, a later opening has taken over, so the window and its
 * run loop are left alone.
 */
#include "editor/IEditorAttachment.h"

#include "editor/IGraphics.h"

namespace cindermill {

std::unique_ptr<IEditorAttachment> IEditorAttachment::Open(IEditorLink* editor, void* parent,
                                                           IEditorRunLoop* loop) {
    // A null link, or one that is no IGraphics, casts to null, which the other overload answers
    // with null.
    return Open(dynamic_cast<IGraphics*>(editor), parent, loop);
}

std::unique_ptr<IEditorAttachment> IEditorAttachment::Open(IGraphics* graphics, void* parent,
                                                           IEditorRunLoop* loop) {
    if (graphics == nullptr || parent == nullptr) {
        return nullptr;
    }
    const unsigned opening = graphics->OpenEditorWindowOn(parent, loop);
    if (opening == 0) {
        return nullptr;
    }
    return std::unique_ptr<IEditorAttachment>(new IEditorAttachment(*graphics, opening));
}

IEditorAttachment::~IEditorAttachment() {
    if (mGraphics.GetWindowOpening() == mOpening) {
        mGraphics.CloseEditorWindow();
        mGraphics.SetEditorRunLoop(nullptr);
    }
}

bool IEditorAttachment::IsOpen() const {
    return mGraphics.GetWindowOpening() == mOpening && mGraphics.GetEditorWindow() != nullptr;
}

void* IEditorAttachment::Window() const {
    return IsOpen() ? mGraphics.GetEditorWindow() : nullptr;
}

} // namespace cindermill
