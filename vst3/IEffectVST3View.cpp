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
    CloseOwnWindow();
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

bool IEffectVST3View::OwnsOpenWindow() const {
    IGraphics* graphics = Graphics();
    if (graphics == nullptr || mOpenedWindow == nullptr || graphics->GetEditorWindow() == nullptr) {
        return false;
    }
    // A window on our run loop is ours (window ids are reused, so an equal id alone does not tell).
    if (auto* user = dynamic_cast<IEditorRunLoopUser*>(graphics)) {
        return user->GetEditorRunLoop() == &mRunLoop;
    }
    return graphics->GetEditorWindow() == mOpenedWindow;
}

void IEffectVST3View::CloseOwnWindow() {
    IGraphics* graphics = Graphics();
    if (OwnsOpenWindow()) {
        graphics->CloseEditorWindow();
    }
    mOpenedWindow = nullptr;
    if (auto* user = dynamic_cast<IEditorRunLoopUser*>(graphics);
        user != nullptr && user->GetEditorRunLoop() == &mRunLoop) {
        user->SetEditorRunLoop(nullptr);
    }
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
            auto* user = dynamic_cast<IEditorRunLoopUser*>(graphics);
            if (user != nullptr) {
                // No thread of ours: without the host's loop the window could not run.
                if (!mRunLoop.IsBound()) {
                    return kResultFalse;
                }
                user->SetEditorRunLoop(&mRunLoop);
            }
            mOpenedWindow = graphics->OpenEditorWindow(parent);
            if (mOpenedWindow == nullptr) {
                if (user != nullptr && user->GetEditorRunLoop() == &mRunLoop) {
                    user->SetEditorRunLoop(nullptr);
                }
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
            CloseOwnWindow();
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
