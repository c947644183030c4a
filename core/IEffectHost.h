#pragma once

#include "core/IHostRecords.h"

#include <cstdint>

namespace cindermill {

// What the core asks of the host, implemented once per format binding. The core never calls these with
// the plug-in mutex held: reports of the user's changes are queued under the mutex and sent after it is
// released (IEffectBase::FlushHostReports), so a host may wait in them for its audio thread.
class IEffectHost {
public:
    virtual ~IEffectHost() = default;

    // The plug-in format code (kApiVst3, kApiLv2).
    [[nodiscard]] virtual int ApiKind() const = 0;
    // The user starts changing a parameter.
    virtual void BeginGesture(int paramIndex) = 0;
    // The new normalised value of a parameter the user changed.
    virtual void ReportValue(int paramIndex, double normalized) = 0;
    // The user stopped changing a parameter.
    virtual void EndGesture(int paramIndex) = 0;
    // The latency changed: the host is asked to restart the processing with it. Default: nothing.
    virtual void ReportLatencyChange() {}
    // Whether the host offers a context menu for parameters, and shows it at a position in the editor.
    [[nodiscard]] virtual bool HasParameterMenu() const { return false; }
    virtual void ShowParameterMenu(int /*paramIndex*/, int /*x*/, int /*y*/) {}
    // Asks the host to give the editor's window this size in pixels. Default: nothing.
    virtual void ResizeEditor(int /*width*/, int /*height*/) {}
    // Whether the host renders offline. Default: false.
    virtual bool IsRenderingOffline() { return false; }
    // The host's transport; without one: stopped at 0, 120 BPM in 4/4.
    virtual int64_t GetSamplePosition() { return 0; }
    virtual double GetHostTempo() { return 120.0; }
    virtual void GetTimeSignature(int& numerator, int& denominator) {
        numerator = 4;
        denominator = 4;
    }
    virtual void GetTransportInfo(ITransportInfo& info) {
        info = ITransportInfo{};
        info.tempo = 120.0;
    }
    // Sends a MIDI message to the host; false when it was not sent. Default: false.
    virtual bool SendMidiMessage(const IMidiMessage& /*message*/) { return false; }
};

// No host at all, for the tools and tests that run a core on its own: every report goes nowhere and the
// answers are the defaults above.
class IEffectNoHost final : public IEffectHost {
public:
    [[nodiscard]] int ApiKind() const override { return 0; }
    void BeginGesture(int /*paramIndex*/) override {}
    void ReportValue(int /*paramIndex*/, double /*normalized*/) override {}
    void EndGesture(int /*paramIndex*/) override {}
};

} // namespace cindermill
