#pragma once
// Base of editor views: the IPlugView defaults, the view rectangle, the host's frame and the
// parent window the view is attached to.

#include "vst3/sdk/FObject.h"
#include "vst3/sdk/PlugView.h"

namespace vst3 {

class CPluginView : public FObject, public IPlugView {
public:
    /// Rectangle copied from `rect`, or all zero. Reference count 1 (owned by the creator).
    explicit CPluginView(const ViewRect* rect = nullptr) noexcept;

    // FUnknown: IPlugView and FUnknown.
    tresult PLUGIN_API queryInterface(const TUID interfaceId, void** obj) noexcept override;
    uint32 PLUGIN_API addRef() noexcept override { return FObject::addRef(); }
    uint32 PLUGIN_API release() noexcept override { return FObject::release(); }

    /// No platform type by default (kNotImplemented).
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) noexcept override;
    /// Stores the parent as the system window, then calls attachedToParent.
    tresult PLUGIN_API attached(void* parent, FIDString type) noexcept override;
    /// Forgets the system window, then calls removedFromParent.
    tresult PLUGIN_API removed() noexcept override;
    tresult PLUGIN_API onWheel(float distance) noexcept override;
    tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) noexcept override;
    tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) noexcept override;
    /// Copies the stored rectangle; kInvalidArgument for null.
    tresult PLUGIN_API getSize(ViewRect* size) noexcept override;
    /// Stores the rectangle when given; kResultTrue either way.
    tresult PLUGIN_API onSize(ViewRect* newSize) noexcept override;
    tresult PLUGIN_API onFocus(TBool state) noexcept override;
    /// Keeps the frame with a reference (null releases it).
    tresult PLUGIN_API setFrame(IPlugFrame* frame) noexcept override;
    tresult PLUGIN_API canResize() noexcept override;
    tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) noexcept override;

    const ViewRect& getRect() const noexcept { return mRect; }
    void setRect(const ViewRect& rect) noexcept { mRect = rect; }
    IPlugFrame* getFrame() const noexcept { return mFrame.get(); }
    void* getSystemWindow() const noexcept { return mSystemWindow; }
    bool isAttached() const noexcept { return mSystemWindow != nullptr; }

protected:
    ~CPluginView() override = default;

    /// Called by attached once the system window is stored.
    virtual void attachedToParent() noexcept {}
    /// Called by removed once the system window is forgotten.
    virtual void removedFromParent() noexcept {}

private:
    ViewRect mRect{0, 0, 0, 0};
    void* mSystemWindow = nullptr;
    RefPtr<IPlugFrame> mFrame;
};

} // namespace vst3
