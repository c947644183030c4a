/*
 * Gives a view its default behaviour: it remembers the rectangle, frame and parent window the host
 * passes in, and declines input and resizing. Derived views override what they support and react
 * to attachment through the two hooks.
 */
#include "vst3/sdk/CPluginView.h"

namespace vst3 {

CPluginView::CPluginView(const ViewRect* rect) noexcept {
    if (rect != nullptr) {
        mRect = *rect;
    }
}

tresult PLUGIN_API CPluginView::queryInterface(const TUID interfaceId, void** obj) noexcept {
    // A null obj also fails here, and FObject then reports kInvalidArgument. FUnknown is answered
    // there too, so its pointer is the same whichever face was asked.
    if (offerFace<IPlugView>(this, interfaceId, obj)) {
        return kResultOk;
    }
    return FObject::queryInterface(interfaceId, obj);
}

tresult PLUGIN_API CPluginView::isPlatformTypeSupported(FIDString) noexcept {
    return kNotImplemented;
}

tresult PLUGIN_API CPluginView::attached(void* parent, FIDString) noexcept {
    mSystemWindow = parent;
    attachedToParent();
    return kResultOk;
}

tresult PLUGIN_API CPluginView::removed() noexcept {
    // Cleared before the hook runs, so an override needing the parent window during teardown must
    // have kept its own copy.
    mSystemWindow = nullptr;
    removedFromParent();
    return kResultOk;
}

tresult PLUGIN_API CPluginView::onWheel(float) noexcept {
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::onKeyDown(char16, int16, int16) noexcept {
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::onKeyUp(char16, int16, int16) noexcept {
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::getSize(ViewRect* size) noexcept {
    if (size == nullptr) {
        return kInvalidArgument;
    }
    *size = mRect;
    return kResultTrue;
}

tresult PLUGIN_API CPluginView::onSize(ViewRect* newSize) noexcept {
    // Only the stored rectangle changes; a view that must lay itself out again has to override
    // this.
    if (newSize != nullptr) {
        mRect = *newSize;
    }
    return kResultTrue;
}

tresult PLUGIN_API CPluginView::onFocus(TBool) noexcept {
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::setFrame(IPlugFrame* frame) noexcept {
    // removed does not drop this reference; it lasts until another setFrame call or destruction.
    mFrame = RefPtr<IPlugFrame>(frame);
    return kResultTrue;
}

tresult PLUGIN_API CPluginView::canResize() noexcept {
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::checkSizeConstraint(ViewRect*) noexcept {
    return kResultFalse;
}

} // namespace vst3
