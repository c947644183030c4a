#pragma once
// The editor view a VST 3 host asks the edit controller for: it opens the effect's editor window inside
// the host's parent window ("X11EmbedWindowID" on Linux, "HWND" on Windows) and closes it again. On
// Linux the window runs on the host's run loop, which the view takes from the host's frame.

#include "editor/IEditorAttachment.h"
#include "vst3/EditorRunLoop.h"
#include "vst3/IEditorViewOwner.h"
#include "vst3/sdk/CPluginView.h"

namespace cindermill {

class IGraphics;

// The platform type this build's editor windows live in.
#if defined(_WIN32)
inline constexpr vst3::FIDString kEditorPlatformType = vst3::kPlatformTypeHWND;
#else
inline constexpr vst3::FIDString kEditorPlatformType = vst3::kPlatformTypeX11EmbedWindowID;
#endif

// The view can be resized: the host's size is held to the layout's aspect ratio between 0.75 and 3 times
// the logical size, and the editor draws at the scale the size gives. It also takes the host's content
// scale factor (IPlugViewContentScaleSupport). Sizes toward the host are window pixels.
class IEffectVST3View final : public vst3::CPluginView, public vst3::IPlugViewContentScaleSupport {
public:
    // Holds a reference on the plug-in and enters its open-view list.
    explicit IEffectVST3View(IEditorViewOwner& plugin);

    vst3::tresult PLUGIN_API queryInterface(const vst3::TUID interfaceId, void** obj) noexcept override;
    vst3::uint32 PLUGIN_API addRef() noexcept override { return CPluginView::addRef(); }
    vst3::uint32 PLUGIN_API release() noexcept override { return CPluginView::release(); }

    // Only with a graphics context, and only for this build's platform type.
    vst3::tresult PLUGIN_API isPlatformTypeSupported(vst3::FIDString type) noexcept override;
    // Opens the editor window in parent. kResultFalse without a graphics context, when the window cannot be
    // made, and on Linux without a run loop from the host's frame (then nothing opens). Another platform
    // type opens nothing and answers kResultTrue.
    vst3::tresult PLUGIN_API attached(void* parent, vst3::FIDString type) noexcept override;
    // Closes the window this view opened and ends its run-loop registrations.
    vst3::tresult PLUGIN_API removed() noexcept override;
    // (0, 0, window width, window height) at the editor's scale (the desktop's scale is asked for the
    // first time here); while a resize the plug-in asked for is under way, the size before it.
    // kResultFalse without a graphics context, kInvalidArgument for no rectangle.
    vst3::tresult PLUGIN_API getSize(vst3::ViewRect* size) noexcept override;
    // Stores the rectangle. A size other than the editor's is the user resizing the host's window: the
    // editor takes the largest scale that fits it as the user's choice. Either way the window is fitted
    // to the editor's size and redrawn.
    vst3::tresult PLUGIN_API onSize(vst3::ViewRect* newSize) noexcept override;
    // kResultTrue (with a graphics context).
    vst3::tresult PLUGIN_API canResize() noexcept override;
    // Holds the rectangle (its left and top kept) to the layout's aspect ratio, between 0.75 and 3 times
    // the logical size; kInvalidArgument for no rectangle.
    vst3::tresult PLUGIN_API checkSizeConstraint(vst3::ViewRect* rect) noexcept override;
    // The host's scale (any time, also before setFrame and attached): the editor draws at it, or at the
    // desktop's when that is larger, unless the user chose a size; the host is asked for the new size
    // through the frame when there is one.
    // kResultTrue; kResultFalse for a factor that is not a positive number, or without a graphics context.
    vst3::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) noexcept override;
    // Keeps the frame and takes the run loop it offers; a null frame ends every registration with the
    // host's loop (the window, if open, stays until removed).
    vst3::tresult PLUGIN_API setFrame(vst3::IPlugFrame* frame) noexcept override;

    // Asks the host's frame to resize the view (ResizeEditor of the plug-in).
    void RequestResize(int width, int height);

private:
    ~IEffectVST3View() override;

    [[nodiscard]] IGraphics* Graphics() const;

    IEditorViewOwner& mPlugin;
    bool mExpectingNewSize = false;
    EditorRunLoop mRunLoop;
    // The editor window this view opened, from attached to removed (declared after the loop it runs on).
    std::unique_ptr<IEditorAttachment> mAttachment;
};

} // namespace cindermill
