#pragma once
// The editor view (plug-in side), its frame (host side), content scaling and the Linux run loop
// through which a view gets its events and timers on the host's UI thread.

#include "vst3/sdk/FUnknown.h"

#include <cstddef>

// Natural layout whatever packing the including file has set; the asserts below check it.
#pragma pack(push, 16)

namespace vst3 {

struct ViewRect {
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;

    constexpr int32 getWidth() const { return right - left; }
    constexpr int32 getHeight() const { return bottom - top; }
};

static_assert(sizeof(ViewRect) == 16 && alignof(ViewRect) == 4 && offsetof(ViewRect, bottom) == 12);

// Platform types of IPlugView::attached and what its parent argument is.
inline constexpr FIDString kPlatformTypeHWND = "HWND";                         // Windows window handle
inline constexpr FIDString kPlatformTypeHIView = "HIView";                     // Carbon window (old macOS)
inline constexpr FIDString kPlatformTypeNSView = "NSView";                     // NSView pointer
inline constexpr FIDString kPlatformTypeUIView = "UIView";                     // iOS UIView pointer
inline constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID"; // X11 window id value

namespace ViewType {
inline constexpr const char8* kEditor = "editor";
} // namespace ViewType

class IPlugFrame;

class IPlugView : public FUnknown {
public:
    virtual tresult PLUGIN_API isPlatformTypeSupported(FIDString type) = 0;
    /// `parent` is the host's window (an HWND value, an X11 window id value or an NSView
    /// pointer); only add children to it.
    virtual tresult PLUGIN_API attached(void* parent, FIDString type) = 0;
    /// Removes everything added to the parent.
    virtual tresult PLUGIN_API removed() = 0;
    virtual tresult PLUGIN_API onWheel(float distance) = 0;
    /// `modifiers`: 1 shift, 2 alternate, 4 command, 8 control. kResultTrue only when handled.
    virtual tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult PLUGIN_API getSize(ViewRect* size) = 0;
    /// Resize the platform window now.
    virtual tresult PLUGIN_API onSize(ViewRect* newSize) = 0;
    virtual tresult PLUGIN_API onFocus(TBool state) = 0;
    /// Null when the host detaches the frame.
    virtual tresult PLUGIN_API setFrame(IPlugFrame* frame) = 0;
    virtual tresult PLUGIN_API canResize() = 0;
    /// Adjusts `rect` to the nearest allowed size.
    virtual tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) = 0;

    static constexpr Uid iid{0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29};

protected:
    ~IPlugView() = default;
};

class IPlugFrame : public FUnknown {
public:
    /// The host resizes its window and then calls the view's onSize if the size changed.
    virtual tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) = 0;

    static constexpr Uid iid{0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3};

protected:
    ~IPlugFrame() = default;
};

/// Optional face of a view.
class IPlugViewContentScaleSupport : public FUnknown {
public:
    using ScaleFactor = float;

    virtual tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) = 0;

    static constexpr Uid iid{0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F};

protected:
    ~IPlugViewContentScaleSupport() = default;
};

namespace Linux {

using TimerInterval = uint64; // milliseconds
using FileDescriptor = int;

/// Implemented by the plug-in; called on the UI thread when the descriptor is readable.
class IEventHandler : public FUnknown {
public:
    virtual void PLUGIN_API onFDIsSet(FileDescriptor fd) = 0;

    static constexpr Uid iid{0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983};

protected:
    ~IEventHandler() = default;
};

/// Implemented by the plug-in; called on the UI thread at the registered interval.
class ITimerHandler : public FUnknown {
public:
    virtual void PLUGIN_API onTimer() = 0;

    static constexpr Uid iid{0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9};

protected:
    ~ITimerHandler() = default;
};

/// Offered by the host through the view's frame (or the factory's host context).
class IRunLoop : public FUnknown {
public:
    virtual tresult PLUGIN_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult PLUGIN_API unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult PLUGIN_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) = 0;

    static constexpr Uid iid{0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389};

protected:
    ~IRunLoop() = default;
};

} // namespace Linux

} // namespace vst3

#pragma pack(pop)
