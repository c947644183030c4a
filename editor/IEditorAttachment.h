#pragma once
// One editor window opened inside a host's parent window, owned by whoever opened it (a plug-in format's
// view or UI object) from its opening to its destruction. Any format binding opens the editor this way:
// it needs no window-system header and no knowledge of the window layer.

#include "editor/IEditorRunLoop.h"

#include <memory>

namespace cindermill {

class IEditorLink;
class IGraphics;

class IEditorAttachment {
public:
    // Opens the editor of the core's editor link in parent (an HWND, or an X11 window id stored in the
    // pointer). loop is the host's run loop, the only source of the window's timer and events where the
    // window layer needs one (X11); it must outlive the attachment. Null when there is no graphics
    // context, when the layer needs a loop and none is given, or when the window cannot be made.
    static std::unique_ptr<IEditorAttachment> Open(IEditorLink* editor, void* parent, IEditorRunLoop* loop);
    static std::unique_ptr<IEditorAttachment> Open(IGraphics* graphics, void* parent, IEditorRunLoop* loop);

    IEditorAttachment(const IEditorAttachment&) = delete;
    IEditorAttachment& operator=(const IEditorAttachment&) = delete;
    // Closes the window if it is still the one this attachment opened (a later opening, by another view of
    // the same editor, replaces it and then owns it) and takes the run loop back from the layer.
    ~IEditorAttachment();

    // Whether the window this attachment opened is still open (it closes without us when a later opening
    // replaces it, or when the window system goes away).
    [[nodiscard]] bool IsOpen() const;
    // The window's handle while IsOpen, else null.
    [[nodiscard]] void* Window() const;
    [[nodiscard]] IGraphics& Graphics() const { return mGraphics; }

private:
    IEditorAttachment(IGraphics& graphics, unsigned opening) : mGraphics(graphics), mOpening(opening) {}

    IGraphics& mGraphics;
    // Which opening of the graphics context's window this is.
    unsigned mOpening;
};

} // namespace cindermill
