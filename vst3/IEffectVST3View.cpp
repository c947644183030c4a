#include "vst3/IEffectVST3View.h"

#include "editor/IGraphics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace cindermill {

using namespace vst3;

namespace {

// The extent from one edge to the other, 0 for an inverted rectangle; a host may send any numbers, so the
// difference is taken without overflow.
int Extent(int32 from, int32 to) {
    return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(to) - from, 0, INT32_MAX));
}

// The far edge at start plus extent, held to what the rectangle can take.
int32 FarEdge(int32 start, int extent) {
    return static_cast<int32>(std::min<int64_t>(static_cast<int64_t>(start) + extent, INT32_MAX));
}

} // namespace

IEffectVST3View::IEffectVST3View(IEditorViewOwner& plugin) : mPlugin(plugin) {
    mPlugin.AttachView(this);
}

IEffectVST3View::~IEffectVST3View() {
    // A host that releases the view without removed still gets its window closed.
    mAttachment.reset();
    mRunLoop.Bind({});
    mPlugin.DetachView(this); // may destroy the plug-in
}

tresult PLUGIN_API IEffectVST3View::queryInterface(const TUID interfaceId, void** obj) noexcept {
    if (offerFace<IPlugView>(this, interfaceId, obj) ||
        offerFace<IPlugViewContentScaleSupport>(this, interfaceId, obj)) {
        return kResultOk;
    }
    return CPluginView::queryInterface(interfaceId, obj);
}

IGraphics* IEffectVST3View::Graphics() const {
    return dynamic_cast<IGraphics*>(mPlugin.ViewEditor());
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
    } catch (...) {
        return kOutOfMemory;
    }
    return kResultTrue;
}

tresult PLUGIN_API IEffectVST3View::removed() noexcept {
    try {
        if (Graphics() != nullptr) {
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
    if (mExpectingNewSize) {
        // The host asks in the middle of the resize it was asked for: still the size before it.
        *size = getRect();
        return kResultTrue;
    }
    graphics->DetectDesktopScale();
    *size = ViewRect{0, 0, graphics->WindowWidth(), graphics->WindowHeight()};
    setRect(*size);
    return kResultTrue;
}

tresult PLUGIN_API IEffectVST3View::onSize(ViewRect* newSize) noexcept {
    if (newSize == nullptr) {
        return kResultTrue;
    }
    setRect(*newSize);
    IGraphics* graphics = Graphics();
    try {
        if (graphics != nullptr) {
            const int width = Extent(newSize->left, newSize->right);
            const int height = Extent(newSize->top, newSize->bottom);
            // A pixel either way is the host's rounding, not a new size; an empty one is no size at all.
            if (!mExpectingNewSize && width > 0 && height > 0 &&
                (std::abs(width - graphics->WindowWidth()) > 1 ||
                 std::abs(height - graphics->WindowHeight()) > 1)) {
                graphics->SetUserScale(graphics->ScaleToFit(width, height));
            }
            if (graphics->IsEditorWindowOpen()) {
                graphics->FitWindowToScale();
            }
        }
        if (mExpectingNewSize) {
            mExpectingNewSize = false;
        }
    } catch (...) {
    }
    return kResultTrue;
}

tresult PLUGIN_API IEffectVST3View::canResize() noexcept {
    return Graphics() != nullptr ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IEffectVST3View::checkSizeConstraint(ViewRect* rect) noexcept {
    if (rect == nullptr) {
        return kInvalidArgument;
    }
    IGraphics* graphics = Graphics();
    if (graphics == nullptr) {
        return kResultFalse;
    }
    int width = Extent(rect->left, rect->right);
    int height = Extent(rect->top, rect->bottom);
    graphics->ConstrainWindowSize(width, height);
    rect->right = FarEdge(rect->left, width);
    rect->bottom = FarEdge(rect->top, height);
    return kResultTrue;
}

tresult PLUGIN_API IEffectVST3View::setContentScaleFactor(ScaleFactor factor) noexcept {
    IGraphics* graphics = Graphics();
    if (graphics == nullptr || !(factor > 0.0f) || !std::isfinite(factor)) {
        return kResultFalse;
    }
    try {
        if (graphics->SetHostScale(factor) && getFrame() != nullptr) {
            RequestResize(graphics->WindowWidth(), graphics->WindowHeight());
            // A host that took the size without calling onSize still gets a window that fits.
            if (graphics->IsEditorWindowOpen()) {
                graphics->FitWindowToScale();
            }
        }
    } catch (...) {
        return kOutOfMemory;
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
    // Whatever the host did, the next getSize answers the editor's size again.
    mExpectingNewSize = false;
}

} // namespace cindermill
