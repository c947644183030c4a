#include "vst3/IEffectVST3View.h"

#include "editor/IGraphics.h"
#include "vst3/IEffectVST3.h"

#include <cstring>

namespace cindermill {

using namespace vst3;

IEffectVST3View::IEffectVST3View(IEffectVST3& plugin) : mPlugin(plugin) {
    mPlugin.AddOpenView(this);
    mPlugin.addRef();
}

IEffectVST3View::~IEffectVST3View() {
    // A host that releases the view without removed still gets its window closed.
    mAttachment.reset();
    mRunLoop.Bind({});
    mPlugin.RemoveOpenView(this); // finds nothing after terminate emptied the list
    mPlugin.release();            // may destroy the plug-in
}

tresult PLUGIN_API IEffectVST3View::queryInterface(const TUID interfaceId, void** obj) noexcept {
    if (offerFace<IPlugView>(this, interfaceId, obj)) {
        return kResultOk;
    }
    return CPluginView::queryInterface(interfaceId, obj);
}

IGraphics* IEffectVST3View::Graphics() const {
    return dynamic_cast<IGraphics*>(mPlugin.GetEditor());
}

tresult PLUGIN_API IEffectVST3View::isPlatformTypeSupported(FIDString type) noexcept {
    return Graphics() != nullptr && type != nullptr && std::strcmp(type, kEditorPlatformType) == 0
               ? kResultTrue
               : kResultFalse;
}

tresult PLUGIN_API IEffectVST3View::attached(void* parent, FIDString type) noexcept {
    IGraphics* graphics = Graphics();
    if (graphics == nullptr) {
        return kResultFalse;
    }
    try {
        if (type != nullptr && std::strcmp(type, kEditorPlatformType) == 0) {
            // On Linux the window runs on the host's loop only (no thread of ours): without it nothing opens.
            // A second attached replaces the window (keeping its place); the old attachment then closes
            // nothing.
            std::unique_ptr<IEditorAttachment> next =
                IEditorAttachment::Open(graphics, parent, mRunLoop.IsBound() ? &mRunLoop : nullptr);
            mAttachment = std::move(next);
            if (!mAttachment) {
                return kResultFalse;
            }
        }
        mPlugin.OnEditorOpened();
    } catch (...) {
        return kOutOfMemory;
    }
    return kResultTrue;
}

tresult PLUGIN_API IEffectVST3View::removed() noexcept {
    try {
        if (Graphics() != nullptr) {
            mPlugin.OnEditorClosed();
            mAttachment.reset();
        }
    } catch (...) {
    }
    mRunLoop.ReleaseRetired();
    return CPluginView::removed();
}

tresult PLUGIN_API IEffectVST3View::getSize(ViewRect* size) noexcept {
    if (size == nullptr) {
        return kInvalidArgument;
    }
    IGraphics* graphics = Graphics();
    if (graphics == nullptr) {
        return kResultFalse;
    }
    *size = ViewRect{0, 0, graphics->Width(), graphics->Height()};
    return kResultTrue;
}

tresult PLUGIN_API IEffectVST3View::onSize(ViewRect* newSize) noexcept {
    if (newSize != nullptr) {
        setRect(*newSize);
        if (mExpectingNewSize) {
            mExpectingNewSize = false;
            try {
                mPlugin.OnEditorResized();
            } catch (...) {
            }
        }
    }
    return kResultTrue;
}

tresult PLUGIN_API IEffectVST3View::setFrame(IPlugFrame* frame) noexcept {
    CPluginView::setFrame(frame);
    // The frame offers the run loop (the same object answers both on many hosts).
    mRunLoop.Bind(queryFace<Linux::IRunLoop>(frame));
    return kResultTrue;
}

void IEffectVST3View::RequestResize(int width, int height) {
    IPlugFrame* frame = getFrame();
    if (frame == nullptr) {
        return;
    }
    mExpectingNewSize = true;
    ViewRect rect{0, 0, width, height};
    frame->resizeView(this, &rect);
}

} // namespace cindermill
