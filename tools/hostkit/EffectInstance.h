#pragma once
// One effect instance created from a module's class factory, with the faces a host talks to: the
// component, its audio processor and, on the same object (single-component effects), the edit
// controller and the unit info. Shared by the command-line tools, the integration tests and the fuzz
// targets, so that every one of them drives an effect the same way.

#include "tools/hostkit/HostApplication.h"
#include "vst3/sdk/AudioProcessor.h"
#include "vst3/sdk/Component.h"
#include "vst3/sdk/EditController.h"
#include "vst3/sdk/FObject.h"
#include "vst3/sdk/PluginFactory.h"
#include "vst3/sdk/Speakers.h"
#include "vst3/sdk/Units.h"

#include <string_view>

namespace cindermill::hostkit {

struct EffectInstance {
    EffectInstance() = default;
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;
    // Deactivates and terminates (when initialised) and releases every face.
    ~EffectInstance();

    // Creates classId from factory as an IComponent and asks it for its other faces. Returns the
    // factory's answer (kResultOk with a component, else the reason); faces the object lacks stay null.
    vst3::tresult Create(vst3::IPluginFactory& factory, const vst3::TUID classId);
    // initialize with a host application of the given name; the answer of initialize.
    vst3::tresult Initialize(std::string_view hostName = kDefaultHostName);
    // One bus of the given arrangement on each side, then every audio bus activated. Returns the answer
    // of setBusArrangements.
    vst3::tresult Arrange(vst3::SpeakerArrangement arrangement);
    // setupProcessing; its answer.
    vst3::tresult Setup(double sampleRate, int maxBlock, vst3::int32 sampleSize = vst3::kSample32,
                        vst3::int32 processMode = vst3::kRealtime);
    // setActive(true), and setProcessing(true) when processing is asked for.
    void Activate(bool processing = false);
    // Arrange, Setup and Activate (without setProcessing). Returns the answer of setupProcessing.
    vst3::tresult Prepare(double sampleRate, int maxBlock, vst3::int32 sampleSize = vst3::kSample32,
                          vst3::SpeakerArrangement arrangement = vst3::SpeakerArr::kStereo,
                          vst3::int32 processMode = vst3::kRealtime);
    // setProcessing(false) and setActive(false), as far as Activate went.
    void Deactivate() noexcept;
    // Deactivate, then terminate when initialised. The faces stay held.
    void Terminate() noexcept;
    // Terminate and release every face and the host application.
    void Release() noexcept;

    vst3::RefPtr<vst3::IComponent> component;
    vst3::RefPtr<vst3::IAudioProcessor> processor;
    vst3::RefPtr<vst3::IEditController> controller;
    vst3::RefPtr<vst3::IUnitInfo> units;
    vst3::RefPtr<HostApplication> host;
    bool initialized = false;
    bool active = false;
    bool processing = false;
};

} // namespace cindermill::hostkit
