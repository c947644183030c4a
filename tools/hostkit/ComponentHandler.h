#pragma once
// A component handler that records every notification a plug-in sends, for hosts that replay or
// inspect them. It offers IComponentHandler2 and IComponentHandler3 unless told not to.

#include "vst3/sdk/ComponentHandler.h"
#include "vst3/sdk/FObject.h"
#include "vst3/sdk/ParameterChanges.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace cindermill::hostkit {

enum class HandlerCall {
    kBeginEdit,
    kPerformEdit,
    kEndEdit,
    kRestartComponent,
    kSetDirty,
    kRequestOpenEditor,
    kStartGroupEdit,
    kFinishGroupEdit,
    kCreateContextMenu,
};

// One recorded notification. id: the parameter (edits, context menu; kNoParamId for a menu without
// one); value: the normalised value (performEdit) or the dirty state; flags: the restart flags; text:
// the editor name of requestOpenEditor; thread: the thread the plug-in made the call on.
struct HandlerEvent {
    HandlerCall call = HandlerCall::kBeginEdit;
    vst3::ParamID id = vst3::kNoParamId;
    vst3::ParamValue value = 0.0;
    vst3::int32 flags = 0;
    std::string text;
    std::thread::id thread{};
};

struct ComponentHandlerOptions {
    bool offerHandler2 = true;
    bool offerHandler3 = true;
};

class RecordingComponentHandler
    : public vst3::ComObject<vst3::IComponentHandler, vst3::IComponentHandler2, vst3::IComponentHandler3> {
public:
    explicit RecordingComponentHandler(ComponentHandlerOptions options = {}) : mOptions(options) {}

    // Answers IComponentHandler2 and IComponentHandler3 only when the options offer them.
    vst3::tresult PLUGIN_API queryInterface(const vst3::TUID interfaceId, void** obj) noexcept override;

    // IComponentHandler: each call is recorded and answered kResultOk.
    vst3::tresult PLUGIN_API beginEdit(vst3::ParamID id) noexcept override;
    vst3::tresult PLUGIN_API performEdit(vst3::ParamID id,
                                         vst3::ParamValue valueNormalized) noexcept override;
    vst3::tresult PLUGIN_API endEdit(vst3::ParamID id) noexcept override;
    vst3::tresult PLUGIN_API restartComponent(vst3::int32 flags) noexcept override;

    // IComponentHandler2
    vst3::tresult PLUGIN_API setDirty(vst3::TBool state) noexcept override;
    vst3::tresult PLUGIN_API requestOpenEditor(vst3::FIDString name) noexcept override;
    vst3::tresult PLUGIN_API startGroupEdit() noexcept override;
    vst3::tresult PLUGIN_API finishGroupEdit() noexcept override;

    // IComponentHandler3: recorded; this host has no menus to offer, so the answer is null.
    vst3::IContextMenu* PLUGIN_API createContextMenu(vst3::IPlugView* plugView,
                                                     const vst3::ParamID* paramID) noexcept override;

    // A copy of what was recorded so far, in call order.
    [[nodiscard]] std::vector<HandlerEvent> Events() const;
    // How many recorded calls were of the given kind.
    [[nodiscard]] int Count(HandlerCall call) const;
    void ClearEvents();

private:
    vst3::tresult Record(HandlerEvent event) noexcept;

    ComponentHandlerOptions mOptions;
    mutable std::mutex mMutex;
    std::vector<HandlerEvent> mEvents;
};

} // namespace cindermill::hostkit
