// The edit-controller face of IEffectVST3: buses and parameter objects made at initialisation, value
// conversions and texts answered from the core's parameters, and the unit and program information.
#include "vst3/IEffectVST3.h"
#include "vst3/IHostParameters.h"
#include "vst3/SpeakerArrangements.h"
#include "vst3/sdk/Strings.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace cindermill {

using namespace vst3;

namespace {

// Builds what the host sees of the plug-in before any audio runs, and answers its later questions.
// Registration walks the core's parameter list once, using each index as the host identifier and
// filing each named group as a unit, so the group list it fills is also what the unit queries
// read. Value reads and edits go straight to the core by that same index, with the host bypass
// handled apart. Presets are offered as one stepped parameter whose identifier doubles as the
// program list's.
constexpr const char* kRootUnitName = "Root Unit";
constexpr const char* kProgramListName = "Factory Presets";

} // namespace

// Set-up at initialisation ------------------------------------------------------------------------------

void IEffectVST3::CreateBuses() {
    auto labelOf = [](const std::vector<std::string>& labels) {
        return labels.empty() ? "" : labels[0].c_str();
    };
    const int inputs = mCore->NumInputChannels();
    if (inputs >= 1 && inputs <= 6) {
        String128 name;
        widen(name, labelOf(mCore->GetInputBusLabels()));
        addAudioInput(name, ArrangementForChannels(inputs));
    }
    String128 name;
    widen(name, labelOf(mCore->GetOutputBusLabels()));
    addAudioOutput(name, ArrangementForChannels(mCore->NumOutputChannels()));
}

void IEffectVST3::RegisterParameters() {
    ParameterContainer& parameters = getParameters();
    if (mCore->GetPresetCount() > 0) {
        parameters.addParameter(std::make_unique<Parameter>(u"Preset", kProgramChangeParamId, nullptr, 0.0,
                                                            mCore->GetPresetCount(),
                                                            ParameterInfo::kIsProgramChange, kRootUnitId));
    }
    parameters.addParameter(std::make_unique<IHostBypassParameterVST3>(kHostBypassParamId, kRootUnitId));
    for (int i = 0; i < mCore->GetParameterCount(); ++i) {
        const IParameter* param = mCore->GetParam(i);
        // Blank entries of the list are not shown; the identifiers of the others stay their indexes.
        if (param->Kind() != kParamNone) {
            parameters.addParameter(std::make_unique<ICoreParameterVST3>(*param, static_cast<ParamID>(i),
                                                                         UnitForGroup(param->Group())));
        }
    }
}

UnitID IEffectVST3::UnitForGroup(const char* group) {
    if (group == nullptr || group[0] == '\0') {
        return kRootUnitId;
    }
    std::vector<std::string>& groups = mCore->GetParameterGroups();
    for (auto k = static_cast<int>(groups.size()) - 1; k >= 0; --k) {
        if (groups[static_cast<std::size_t>(k)] == group) {
            return k + 1;
        }
    }
    groups.emplace_back(group);
    return static_cast<UnitID>(groups.size());
}

// Values ------------------------------------------------------------------------------------------------
// Texts and plain values are the registered objects' (see IHostParameters.h); the values themselves live
// in the core.

ParamValue PLUGIN_API IEffectVST3::getParamNormalized(ParamID id) noexcept {
    if (id == kHostBypassParamId) {
        return mCore->IsBypassed() ? 1.0 : 0.0;
    }
    return IsCoreParameter(id) ? mCore->GetParam(static_cast<int>(id))->GetNormalizedValue() : 0.0;
}

tresult PLUGIN_API IEffectVST3::setParamNormalized(ParamID id, ParamValue value) noexcept {
    tresult result = kResultFalse;
    if (id == kHostBypassParamId && std::isfinite(value)) {
        mCore->SetBypassed(HostBypassOf(value));
        result = kResultOk;
    } else if (std::isfinite(value)) {
        result = Entry({.stateAllows = IsCoreParameter(id)}, [&] {
            mCore->ChangeParameter(static_cast<int>(id), value, IChangeOrigin::kHostEdit);
            return kResultOk;
        });
    }
    // The host's UI thread, with no lock of ours held: the latency this value brings is announced here,
    // and so is one that automation or a program change made while processing (a host that follows the
    // block's output changes, which carry the parameter that moved it, sets that value here).
    mCore->FlushLatencyReport();
    return result;
}

// Units and programs --------------------------------------------------------------------------------------

int32 PLUGIN_API IEffectVST3::getUnitCount() noexcept {
    return 1 + static_cast<int32>(mCore->GetParameterGroups().size());
}

tresult PLUGIN_API IEffectVST3::getUnitInfo(int32 unitIndex, UnitInfo& info) noexcept {
    const std::vector<std::string>& groups = mCore->GetParameterGroups();
    if (unitIndex < 0 || unitIndex > static_cast<int32>(groups.size())) {
        return kResultFalse;
    }
    info.id = unitIndex;
    info.parentUnitId = unitIndex == 0 ? kNoParentUnitId : kRootUnitId;
    // The root unit's programs are the preset bank, so hosts name the program-change parameter's values
    // by the bank's names instead of printing the values.
    info.programListId = unitIndex == 0 && mCore->GetPresetCount() > 0
                             ? static_cast<ProgramListID>(kProgramChangeParamId)
                             : kNoProgramListId;
    widen(info.name,
          unitIndex == 0 ? kRootUnitName : groups[static_cast<std::size_t>(unitIndex - 1)].c_str());
    return kResultOk;
}

int32 PLUGIN_API IEffectVST3::getProgramListCount() noexcept {
    // One list, the preset bank, behind the program-change parameter (whose values keep selecting the
    // same slots: value x selects slot x times the slot count).
    return mCore->GetPresetCount() > 0 ? 1 : 0;
}

tresult PLUGIN_API IEffectVST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info) noexcept {
    if (listIndex != 0) {
        return kResultFalse;
    }
    info.id = static_cast<ProgramListID>(kProgramChangeParamId);
    widen(info.name, kProgramListName);
    info.programCount = mCore->GetPresetCount();
    return kResultOk;
}

tresult PLUGIN_API IEffectVST3::getProgramName(ProgramListID listId, int32 programIndex,
                                               String128 name) noexcept {
    return Entry({.argumentsValid = AllGiven(name),
                  .stateAllows = listId == static_cast<ProgramListID>(kProgramChangeParamId)},
                 [&] {
                     char text[128] = {};
                     mCore->CopyPresetName(programIndex, text, sizeof(text));
                     widen(name, 128, text);
                     return kResultOk;
                 });
}

tresult PLUGIN_API IEffectVST3::getProgramInfo(ProgramListID /*listId*/, int32 /*programIndex*/,
                                               const char8* /*attributeId*/,
                                               String128 /*attributeValue*/) noexcept {
    return kNotImplemented;
}

tresult PLUGIN_API IEffectVST3::hasProgramPitchNames(ProgramListID /*listId*/,
                                                     int32 /*programIndex*/) noexcept {
    return kNotImplemented;
}

tresult PLUGIN_API IEffectVST3::getProgramPitchName(ProgramListID /*listId*/, int32 /*programIndex*/,
                                                    int16 /*midiPitch*/, String128 /*name*/) noexcept {
    return kNotImplemented;
}

// The root is the answer at all times, as selectUnit accepts no other choice.
UnitID PLUGIN_API IEffectVST3::getSelectedUnit() noexcept {
    return kRootUnitId;
}

tresult PLUGIN_API IEffectVST3::selectUnit(UnitID /*unitId*/) noexcept {
    return kNotImplemented;
}

// The unit reference is left unwritten, so a caller has to look at the result before using it.
tresult PLUGIN_API IEffectVST3::getUnitByBus(MediaType /*type*/, BusDirection /*dir*/, int32 /*busIndex*/,
                                             int32 /*channel*/, UnitID& /*unitId*/) noexcept {
    return kNotImplemented;
}

tresult PLUGIN_API IEffectVST3::setUnitProgramData(int32 /*listOrUnitId*/, int32 /*programIndex*/,
                                                   IBStream* /*data*/) noexcept {
    return kNotImplemented;
}

} // namespace cindermill
