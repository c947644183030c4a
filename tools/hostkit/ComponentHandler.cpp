/*
 * Keeps a thread-aware log of what a plug-in tells its host. Every notification method packs its
 * arguments into a HandlerEvent and passes it to Record, which appends it to one list under a
 * mutex; Events, Count and ClearEvents take the same mutex, so they can be called while the
 * plug-in is still sending. The options affect only which interfaces queryInterface admits to, not
 * what is recorded.
 */
#include "tools/hostkit/ComponentHandler.h"

#include <algorithm>
#include <utility>

namespace cindermill::hostkit {

using vst3::tresult;

// The event is stamped before the lock is taken, on the calling thread, which is why callers leave
// the thread field empty. Locking and growing the list can both throw, and an exception leaving a
// noexcept method would end the program, so a failure becomes kOutOfMemory.
tresult RecordingComponentHandler::Record(HandlerEvent event) noexcept {
    event.thread = std::this_thread::get_id();
    try {
        std::lock_guard lock(mMutex);
        mEvents.push_back(std::move(event));
    } catch (...) {
        return vst3::kOutOfMemory;
    }
    return vst3::kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::beginEdit(vst3::ParamID id) noexcept {
    return Record({HandlerCall::kBeginEdit, id, 0.0, 0, {}, {}});
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(vst3::ParamID id,
                                                          vst3::ParamValue valueNormalized) noexcept {
    return Record({HandlerCall::kPerformEdit, id, valueNormalized, 0, {}, {}});
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(vst3::ParamID id) noexcept {
    return Record({HandlerCall::kEndEdit, id, 0.0, 0, {}, {}});
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(vst3::int32 flags) noexcept {
    return Record({HandlerCall::kRestartComponent, vst3::kNoParamId, 0.0, flags, {}, {}});
}

tresult PLUGIN_API RecordingComponentHandler::setDirty(vst3::TBool state) noexcept {
    // A TBool is an integer, so any nonzero state is stored as exactly 1.0.
    return Record({HandlerCall::kSetDirty, vst3::kNoParamId, state != 0 ? 1.0 : 0.0, 0, {}, {}});
}

tresult PLUGIN_API RecordingComponentHandler::requestOpenEditor(vst3::FIDString name) noexcept {
    // The event's text is built here, before Record and its own try block are entered, so a failed
    // string allocation has to be caught in this method. A null name is recorded as empty text.
    try {
        return Record(
            {HandlerCall::kRequestOpenEditor, vst3::kNoParamId, 0.0, 0, name != nullptr ? name : "", {}});
    } catch (...) {
        return vst3::kOutOfMemory;
    }
}

tresult PLUGIN_API RecordingComponentHandler::startGroupEdit() noexcept {
    return Record({HandlerCall::kStartGroupEdit, vst3::kNoParamId, 0.0, 0, {}, {}});
}

tresult PLUGIN_API RecordingComponentHandler::finishGroupEdit() noexcept {
    return Record({HandlerCall::kFinishGroupEdit, vst3::kNoParamId, 0.0, 0, {}, {}});
}

vst3::IContextMenu* PLUGIN_API RecordingComponentHandler::createContextMenu(
    vst3::IPlugView* /*plugView*/, const vst3::ParamID* paramID) noexcept {
    // The result of Record is dropped, because the answer is null whether or not the event could
    // be stored.
    Record(
        {HandlerCall::kCreateContextMenu, paramID != nullptr ? *paramID : vst3::kNoParamId, 0.0, 0, {}, {}});
    return nullptr;
}

std::vector<HandlerEvent> RecordingComponentHandler::Events() const {
    std::lock_guard lock(mMutex);
    // The copy is made while the lock is held, so later notifications do not change what the
    // caller got.
    return mEvents;
}

int RecordingComponentHandler::Count(HandlerCall call) const {
    std::lock_guard lock(mMutex);
    return static_cast<int>(std::count_if(mEvents.begin(), mEvents.end(),
                                          [call](const HandlerEvent& e) { return e.call == call; }));
}

void RecordingComponentHandler::ClearEvents() {
    std::lock_guard lock(mMutex);
    mEvents.clear();
}

vst3::tresult PLUGIN_API RecordingComponentHandler::queryInterface(const vst3::TUID interfaceId,
                                                                   void** obj) noexcept {
    // Only a switched-off interface is turned away here. With offerHandler2 false, a query for
    // IComponentHandler2 is refused, while one for IComponentHandler still reaches ComObject.
    if ((!mOptions.offerHandler2 && vst3::IComponentHandler2::iid.matches(interfaceId)) ||
        (!mOptions.offerHandler3 && vst3::IComponentHandler3::iid.matches(interfaceId))) {
        return obj != nullptr ? vst3::refuseInterface(obj) : vst3::kInvalidArgument;
    }
    return ComObject::queryInterface(interfaceId, obj);
}

} // namespace cindermill::hostkit
