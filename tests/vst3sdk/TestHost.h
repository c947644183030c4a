/*
 * Gives tests a plug-in host without a real one. One object reports a fixed host name and passes
 * every instance request to refuseInterface; the other funnels each edit, restart and group call
 * through one private method into a public log, which tests read in arrival order.
 */
#pragma once
// Minimal host objects for the helper-class tests.

#include "vst3/sdk/FObject.h"
#include "vst3/sdk/HostApplication.h"
#include "vst3/sdk/Strings.h"
#include "vst3/sdk/Vst3.h"

#include <vector>

namespace vst3::testing {

class TestHostApplication : public ComObject<IHostApplication> {
public:
    tresult PLUGIN_API getName(String128 name) noexcept override {
        widen(name, 128, "Test Host");
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) noexcept override {
        return refuseInterface(obj);
    }
};

/// Records every notification as (kind, id, value).
class RecordingHandler : public ComObject<IComponentHandler, IComponentHandler2> {
public:
    struct Call {
        // A letter per callback, such as 'b' for beginEdit or 'f' for finishGroupEdit.
        char kind;
        ParamID id;
        ParamValue value;
    };
    std::vector<Call> calls;

    tresult PLUGIN_API beginEdit(ParamID id) noexcept override { return record('b', id, 0.0); }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) noexcept override {
        return record('p', id, value);
    }
    tresult PLUGIN_API endEdit(ParamID id) noexcept override { return record('e', id, 0.0); }
    tresult PLUGIN_API restartComponent(int32 flags) noexcept override {
        // The flags travel in the id field: restartComponent(4) is logged as {'r', 4, 0.0}.
        return record('r', static_cast<ParamID>(flags), 0.0);
    }
    // As with restarts, id holds the argument, here the dirty state.
    tresult PLUGIN_API setDirty(TBool state) noexcept override { return record('d', state, 0.0); }
    tresult PLUGIN_API requestOpenEditor(FIDString) noexcept override { return record('o', 0, 0.0); }
    tresult PLUGIN_API startGroupEdit() noexcept override { return record('s', 0, 0.0); }
    tresult PLUGIN_API finishGroupEdit() noexcept override { return record('f', 0, 0.0); }

private:
    tresult record(char kind, ParamID id, ParamValue value) {
        // The callers are noexcept, so a failed allocation here ends the process.
        calls.push_back({kind, id, value});
        return kResultOk;
    }
};

} // namespace vst3::testing
