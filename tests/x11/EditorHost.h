#pragma once
// The editor side of the test host: the run loop and the frame a host offers an editor view, an effect
// instance from the built bundle with its view open in a parent window of ours, and a clipboard owner.

#include "tests/vst3/EffectHost.h"
#include "tests/x11/HostDisplay.h"
#include "tests/x11/PollLoop.h"
#include "tools/hostkit/ComponentHandler.h"
#include "vst3/sdk/PlugView.h"

#include <string>
#include <vector>

namespace cindermill::test {

// IRunLoop over the test's poll loop. Registrations are counted and checked as the sample host does.
class HostRunLoop final : public vst3::ComObject<vst3::Linux::IRunLoop> {
public:
    explicit HostRunLoop(PollLoop& loop) : mLoop(loop) {}

    vst3::tresult PLUGIN_API registerEventHandler(vst3::Linux::IEventHandler* handler,
                                                  vst3::Linux::FileDescriptor fd) noexcept override;
    vst3::tresult PLUGIN_API unregisterEventHandler(vst3::Linux::IEventHandler* handler) noexcept override;
    vst3::tresult PLUGIN_API registerTimer(vst3::Linux::ITimerHandler* handler,
                                           vst3::Linux::TimerInterval milliseconds) noexcept override;
    vst3::tresult PLUGIN_API unregisterTimer(vst3::Linux::ITimerHandler* handler) noexcept override;

    [[nodiscard]] int Registrations() const { return mLoop.WatchCount() + mLoop.TimerCount(); }
    [[nodiscard]] vst3::Linux::TimerInterval LastInterval() const { return mLastInterval; }

private:
    PollLoop& mLoop;
    vst3::Linux::TimerInterval mLastInterval = 0;
};

// The host's frame: answers IRunLoop (unless told not to) and resizes on request: the parent window
// (when given) takes the new size, then the view hears it through onSize.
class HostFrame final : public vst3::ComObject<vst3::IPlugFrame> {
public:
    explicit HostFrame(vst3::Linux::IRunLoop* loop) : mLoop(loop) {}

    vst3::tresult PLUGIN_API queryInterface(const vst3::TUID interfaceId, void** obj) noexcept override;
    vst3::tresult PLUGIN_API resizeView(vst3::IPlugView* view, vst3::ViewRect* newSize) noexcept override;

    int resizeRequests = 0;
    HostDisplay* display = nullptr;
    XWindow parent = 0;

private:
    vst3::RefPtr<vst3::Linux::IRunLoop> mLoop;
};

// One effect with its editor view, shown in a parent window of the host.
struct EditorSession {
    // offerRunLoop false: the frame answers no IRunLoop.
    explicit EditorSession(HostDisplay& display, PollLoop& loop, bool offerRunLoop = true, int parentX = 0);
    ~EditorSession();

    // setFrame then attached; the answer of attached.
    vst3::tresult Attach();
    // setFrame(null) then removed, as the sample host closes a view.
    void Remove();
    // The editor's window inside the parent (0 when there is none).
    [[nodiscard]] XWindow EditorWindow();
    // Runs the loop until the editor's window is mapped and painted once.
    bool WaitUntilShown();

    [[nodiscard]] double Normalized(vst3::ParamID id) const {
        return effect.controller->getParamNormalized(id);
    }
    [[nodiscard]] double Plain(vst3::ParamID id) const {
        return effect.controller->normalizedParamToPlain(id, Normalized(id));
    }

    HostDisplay& display;
    PollLoop& loop;
    EffectInstance effect;
    vst3::RefPtr<hostkit::RecordingComponentHandler> handler;
    vst3::RefPtr<HostRunLoop> runLoop;
    vst3::RefPtr<HostFrame> frame;
    vst3::RefPtr<vst3::IPlugView> view;
    XWindow topLevel = 0;
    XWindow parent = 0;
};

// The snapshot tool's picture of the bundle's editor with the given arguments (such as "--scale", "2"),
// written to path and read back into picture. False when the tool failed or the file cannot be read.
bool TakeSnapshot(const std::vector<std::string>& arguments, const std::string& path, Picture& picture);

} // namespace cindermill::test
