// Construction, interface queries, initialisation and the core's host operations of IEffectVST3.
#include "vst3/IEffectVST3.h"

#include "vst3/IEffectVST3View.h"
#include "vst3/sdk/HostApplication.h"
#include "vst3/sdk/PlugView.h"
#include "vst3/sdk/Strings.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace cindermill {

using namespace vst3;

IEffectVST3::IEffectVST3(ICoreFactory makeCore) : mCore(makeCore != nullptr ? makeCore(*this) : nullptr) {
    if (!mCore) {
        throw std::bad_alloc();
    }
    mCore->ConnectEveryChannel();
    mCore->NameInputBus(0, "Main Input");
    mCore->NameOutputBus(0, "Output");
    mHostInputs.floats.assign(static_cast<std::size_t>(mCore->NumInputChannels()), nullptr);
    mHostInputs.doubles.assign(static_cast<std::size_t>(mCore->NumInputChannels()), nullptr);
    mHostOutputs.floats.assign(static_cast<std::size_t>(mCore->NumOutputChannels()), nullptr);
    mHostOutputs.doubles.assign(static_cast<std::size_t>(mCore->NumOutputChannels()), nullptr);
    // What the time queries report until the host sends a context: stopped at 0, 120 BPM in 4/4.
    mProcessContext.sampleRate = mCore->GetSampleRate();
    mProcessContext.tempo = 120.0;
    mProcessContext.timeSigNumerator = 4;
    mProcessContext.timeSigDenominator = 4;
}

tresult PLUGIN_API IEffectVST3::queryInterface(const TUID interfaceId, void** obj) noexcept {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    // Our own unit information comes first, before anything the base classes could answer.
    if (offerFace<IUnitInfo>(this, interfaceId, obj) ||
        offerFace<IProcessContextRequirements>(this, interfaceId, obj)) {
        return kResultOk;
    }
    return SingleComponentEffect::queryInterface(interfaceId, obj);
}

// Lifecycle -----------------------------------------------------------------------------------------------

tresult PLUGIN_API IEffectVST3::initialize(FUnknown* context) noexcept {
    // What initialize needs of the host (its name, a reference to its context) is taken before the lock and
    // what a refused or failed call holds is let go after it: no call into the host is made under our lock.
    RefPtr<FUnknown> hostContext(context);
    char hostName[128] = {};
    const bool hostNamed = HostNameOf(context, hostName);
    SingleComponentEffect::HostReferences released;
    // A second initialize (through the other face, or after one without a host context) is refused and
    // changes nothing: no new buses or parameter objects, no host identification and no recall of preset
    // 0, so settings restored in between (a project's state) stay.
    const tresult result = Entry({.stateAllows = !mInitialized, .locked = true}, [&] {
        const tresult adopted = adoptHostContext(std::move(hostContext));
        if (adopted != kResultOk) {
            return adopted;
        }
        // Undoes the half-made set-up when something on the way throws.
        struct Rollback {
            IEffectVST3& self;
            SingleComponentEffect::HostReferences& released;
            bool armed = true;
            ~Rollback() {
                if (armed) {
                    self.mInitialized = false;
                    released = self.takeHostReferences();
                    self.SingleComponentEffect::terminate();
                }
            }
        } rollback{*this, released};
        if (hostNamed) {
            mCore->SetHostFromName(hostName);
        }
        CreateBuses();
        RegisterParameters();
        mInitialized = true;
        mCore->RecallPreset(0);
        rollback.armed = false;
        return kResultOk;
    });
    // The host's run loop is asked for and the timer registered after the lock, like every host call.
    if (result == kResultOk) {
        RefPtr<Linux::IRunLoop> loop = queryFace<Linux::IRunLoop>(context);
        if (!loop) {
            loop = queryFace<Linux::IRunLoop>(mFactoryContext.get());
        }
        mContextLoop.Bind(std::move(loop));
        mContextLoop.StartTimer(mLatencyAnnouncer, kLatencyAnnounceMilliseconds);
    }
    return result;
}

tresult PLUGIN_API IEffectVST3::terminate() noexcept {
    // The host's objects are released after the lock, as initialize takes them before it.
    SingleComponentEffect::HostReferences released;
    const tresult result = Entry({.locked = true}, [&] {
        mOpenViews.clear();
        mInitialized = false;
        released = takeHostReferences();
        return SingleComponentEffect::terminate();
    });
    mContextLoop.Bind({});
    mContextLoop.ReleaseRetired();
    return result;
}

bool IEffectVST3::HostNameOf(FUnknown* context, char (&name)[128]) {
    const RefPtr<IHostApplication> host = queryFace<IHostApplication>(context);
    if (!host) {
        return false;
    }
    String128 wideName{};
    if (host->getName(wideName) != kResultOk) {
        return false;
    }
    wideName[127] = 0;
    narrow(name, wideName);
    return true;
}

tresult PLUGIN_API IEffectVST3::setActive(TBool state) noexcept {
    return Entry({}, [&] {
        mCore->ActivateAudio(state != 0);
        return kResultOk;
    });
}

IPlugView* PLUGIN_API IEffectVST3::createView(FIDString name) noexcept {
    if (name == nullptr || std::strcmp(name, ViewType::kEditor) != 0) {
        return nullptr;
    }
    // This method returns a pointer, not a tresult, so it cannot use Entry and catches for itself;
    // an exception leaving a noexcept method would end the process. The caller owns the reference
    // to the new view.
    try {
        return new IEffectVST3View(*this);
    } catch (...) {
        return nullptr;
    }
}

void IEffectVST3::AttachView(IEffectVST3View* view) {
    if (view != nullptr) {
        mOpenViews.push_back(view);
    }
    addRef();
}

void IEffectVST3::DetachView(IEffectVST3View* view) {
    std::erase(mOpenViews, view);
    release(); // last: may destroy this plug-in
}

// The core's host ----------------------------------------------------------------------------------------

void IEffectVST3::BeginGesture(int paramIndex) {
    if (paramIndex >= 0) {
        beginEdit(static_cast<ParamID>(paramIndex));
    }
}

void IEffectVST3::ReportValue(int paramIndex, double normalized) {
    if (paramIndex >= 0) {
        performEdit(static_cast<ParamID>(paramIndex), normalized);
    }
}

void IEffectVST3::EndGesture(int paramIndex) {
    if (paramIndex >= 0) {
        endEdit(static_cast<ParamID>(paramIndex));
    }
}

void IEffectVST3::ShowParameterMenu(int paramIndex, int x, int y) {
    IComponentHandler* handler = getComponentHandler();
    if (handler == nullptr || mOpenViews.empty() || paramIndex < 0) {
        return;
    }
    const RefPtr<IComponentHandler3> menus = queryFace<IComponentHandler3>(handler);
    if (!menus) {
        return;
    }
    const auto id = static_cast<ParamID>(paramIndex);
    if (IContextMenu* menu = menus->createContextMenu(mOpenViews.front(), &id)) {
        menu->popup(x, y);
        menu->release();
    }
}

bool IEffectVST3::IsRenderingOffline() {
    // Prefetch processing does not count as offline.
    return getProcessSetup().processMode == kOffline;
}

int64_t IEffectVST3::GetSamplePosition() {
    std::lock_guard lock(mCore->GetMutex());
    return mProcessContext.projectTimeSamples;
}

double IEffectVST3::GetHostTempo() {
    std::lock_guard lock(mCore->GetMutex());
    return mProcessContext.tempo;
}

void IEffectVST3::GetTimeSignature(int& numerator, int& denominator) {
    std::lock_guard lock(mCore->GetMutex());
    numerator = mProcessContext.timeSigNumerator;
    denominator = mProcessContext.timeSigDenominator;
}

void IEffectVST3::GetTransportInfo(ITransportInfo& info) {
    std::lock_guard lock(mCore->GetMutex());
    const ProcessContext& context = mProcessContext;
    info.tempo = context.tempo;
    info.samplePosition = static_cast<double>(context.projectTimeSamples);
    info.quarterNotePosition = context.projectTimeMusic;
    info.lastBarStart = context.barPositionMusic;
    info.cycleStart = context.cycleStartMusic;
    info.cycleEnd = context.cycleEndMusic;
    info.numerator = context.timeSigNumerator;
    info.denominator = context.timeSigDenominator;
    info.transportRunning = (context.state & ProcessContext::kPlaying) != 0;
    info.loopEnabled = (context.state & ProcessContext::kCycleActive) != 0;
}

uint32 PLUGIN_API IEffectVST3::getProcessContextRequirements() noexcept {
    // The project time in samples has no flag, because VST 3 requires the host to supply it. A
    // query that starts to read another optional field needs its flag here, or the host may leave
    // that field unset.
    return kNeedTempo | kNeedTimeSignature | kNeedProjectTimeMusic | kNeedBarPositionMusic | kNeedCycleMusic |
           kNeedTransportState;
}

void IEffectVST3::ResizeEditor(int width, int height) {
    if (mCore->GetEditor() == nullptr || mOpenViews.empty()) {
        return;
    }
    mOpenViews.front()->RequestResize(width, height);
}

void IEffectVST3::ReportLatencyChange() {
    if (IComponentHandler* handler = getComponentHandler()) {
        handler->restartComponent(kLatencyChanged);
    }
}

} // namespace cindermill
