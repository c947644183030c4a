#pragma once
// The edit-controller faces: parameter descriptions, conversions, controller state and the
// editor view.

#include "vst3/sdk/ComponentHandler.h"
#include "vst3/sdk/FUnknown.h"
#include "vst3/sdk/Stream.h"

#include <cstddef>

// Natural layout whatever packing the including file has set; the asserts below check it.
#pragma pack(push, 16)

namespace vst3 {

class IPlugView;

struct ParameterInfo {
    static constexpr int32 kNoFlags = 0;
    static constexpr int32 kCanAutomate = 1 << 0;
    static constexpr int32 kIsReadOnly = 1 << 1;
    static constexpr int32 kIsWrapAround = 1 << 2;
    static constexpr int32 kIsList = 1 << 3;
    static constexpr int32 kIsHidden = 1 << 4;
    static constexpr int32 kIsProgramChange = 1 << 15;
    static constexpr int32 kIsBypass = 1 << 16;

    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount; // 0 continuous, 1 toggle, n discrete steps
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};

static_assert(sizeof(ParameterInfo) == 792 && alignof(ParameterInfo) == 8);
static_assert(offsetof(ParameterInfo, title) == 4 && offsetof(ParameterInfo, shortTitle) == 260);
static_assert(offsetof(ParameterInfo, units) == 516 && offsetof(ParameterInfo, stepCount) == 772);
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(ParameterInfo, unitId) == 784 && offsetof(ParameterInfo, flags) == 788);

// Knob modes
inline constexpr KnobMode kCircularMode = 0;
inline constexpr KnobMode kRelativCircularMode = 1;
inline constexpr KnobMode kLinearMode = 2;

/// The state pair of this interface is named setEditorState/getEditorState here, so that one
/// class can implement it together with IComponent's setState/getState (same vtable slots and
/// signatures as in every other declaration of the interface; only the C++ names differ).
class IEditController : public IPluginBase {
public:
    /// The component's state as produced by IComponent::getState.
    virtual tresult PLUGIN_API setComponentState(IBStream* state) = 0;
    /// Controller state, read from the stream.
    virtual tresult PLUGIN_API setEditorState(IBStream* state) = 0;
    /// Controller state, written to the stream.
    virtual tresult PLUGIN_API getEditorState(IBStream* state) = 0;
    virtual int32 PLUGIN_API getParameterCount() = 0;
    virtual tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                     String128 string) = 0;
    virtual tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string,
                                                     ParamValue& valueNormalized) = 0;
    virtual ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue PLUGIN_API getParamNormalized(ParamID id) = 0;
    /// Updates the controller (UI) only; not reported back to the host.
    virtual tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) = 0;
    /// `name` is a view type such as "editor"; the view never outlives the controller.
    virtual IPlugView* PLUGIN_API createView(FIDString name) = 0;

    static constexpr Uid iid{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};

protected:
    ~IEditController() = default;
};

class IEditController2 : public FUnknown {
public:
    /// kResultFalse when the mode is not supported.
    virtual tresult PLUGIN_API setKnobMode(KnobMode mode) = 0;
    /// `onlyCheck`: only ask whether it is supported.
    virtual tresult PLUGIN_API openHelp(TBool onlyCheck) = 0;
    virtual tresult PLUGIN_API openAboutBox(TBool onlyCheck) = 0;

    static constexpr Uid iid{0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038};

protected:
    ~IEditController2() = default;
};

} // namespace vst3

#pragma pack(pop)
