#pragma once
// Host-side interfaces the edit controller talks to: the component handler (edits, restarts,
// dirty state, group edits) and the host's context menu.

#include "vst3/sdk/FUnknown.h"

#include <cstddef>

// Natural layout whatever packing the including file has set; the asserts below check it.
#pragma pack(push, 16)

namespace vst3 {

class IPlugView;

// Flags of IComponentHandler::restartComponent
inline constexpr int32 kReloadComponent = 1 << 0;
inline constexpr int32 kIoChanged = 1 << 1;
inline constexpr int32 kParamValuesChanged = 1 << 2;
inline constexpr int32 kLatencyChanged = 1 << 3;
inline constexpr int32 kParamTitlesChanged = 1 << 4;
inline constexpr int32 kMidiCCAssignmentChanged = 1 << 5;
inline constexpr int32 kNoteExpressionChanged = 1 << 6;
inline constexpr int32 kIoTitlesChanged = 1 << 7;
inline constexpr int32 kPrefetchableSupportChanged = 1 << 8;
inline constexpr int32 kRoutingInfoChanged = 1 << 9;
inline constexpr int32 kKeyswitchChanged = 1 << 10;
inline constexpr int32 kParamIDMappingChanged = 1 << 11;

/// All calls on the UI thread.
class IComponentHandler : public FUnknown {
public:
    /// Start of a gesture, before performEdit.
    virtual tresult PLUGIN_API beginEdit(ParamID id) = 0;
    virtual tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult PLUGIN_API endEdit(ParamID id) = 0;
    virtual tresult PLUGIN_API restartComponent(int32 flags) = 0;

    static constexpr Uid iid{0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6};

protected:
    ~IComponentHandler() = default;
};

class IComponentHandler2 : public FUnknown {
public:
    virtual tresult PLUGIN_API setDirty(TBool state) = 0;
    virtual tresult PLUGIN_API requestOpenEditor(FIDString name) = 0;
    virtual tresult PLUGIN_API startGroupEdit() = 0;
    virtual tresult PLUGIN_API finishGroupEdit() = 0;

    static constexpr Uid iid{0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC};

protected:
    ~IComponentHandler2() = default;
};

struct IContextMenuItem {
    static constexpr int32 kIsSeparator = 1 << 0;
    static constexpr int32 kIsDisabled = 1 << 1;
    static constexpr int32 kIsChecked = 1 << 2;
    static constexpr int32 kIsGroupStart = (1 << 3) | kIsDisabled;
    static constexpr int32 kIsGroupEnd = (1 << 4) | kIsSeparator;

    String128 name;
    int32 tag;
    int32 flags;
};

static_assert(sizeof(IContextMenuItem) == 264 && alignof(IContextMenuItem) == 4);
static_assert(offsetof(IContextMenuItem, tag) == 256 && offsetof(IContextMenuItem, flags) == 260);

/// Implemented by whoever adds an item to a context menu.
class IContextMenuTarget : public FUnknown {
public:
    virtual tresult PLUGIN_API executeMenuItem(int32 tag) = 0;

    static constexpr Uid iid{0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D};

protected:
    ~IContextMenuTarget() = default;
};

/// A host menu, UI thread only.
class IContextMenu : public FUnknown {
public:
    using Item = IContextMenuItem;

    virtual int32 PLUGIN_API getItemCount() = 0;
    virtual tresult PLUGIN_API getItem(int32 index, Item& item, IContextMenuTarget** target) = 0;
    virtual tresult PLUGIN_API addItem(const Item& item, IContextMenuTarget* target) = 0;
    virtual tresult PLUGIN_API removeItem(const Item& item, IContextMenuTarget* target) = 0;
    /// Blocks until the user has chosen; x and y relative to the view's top-left corner.
    virtual tresult PLUGIN_API popup(UCoord x, UCoord y) = 0;

    static constexpr Uid iid{0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D};

protected:
    ~IContextMenu() = default;
};

class IComponentHandler3 : public FUnknown {
public:
    /// `paramID` points at the parameter's id, or is null for a generic menu. The caller
    /// releases the returned menu.
    virtual IContextMenu* PLUGIN_API createContextMenu(IPlugView* plugView, const ParamID* paramID) = 0;

    static constexpr Uid iid{0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB};

protected:
    ~IComponentHandler3() = default;
};

} // namespace vst3

#pragma pack(pop)
