/*
 * Translates between the host's normalised values and wide text and the core's plain values and
 * char text. Formatting first turns the normalised value into the plain value the core applies,
 * while parsing runs the other way and normalises the result. The core parameter is held by
 * reference, so it must outlive the object built on it.
 */
#include "vst3/IHostParameters.h"

#include "vst3/IEffectVST3.h"
#include "vst3/sdk/Strings.h"

#include <cmath>

namespace cindermill {

using namespace vst3;

namespace {

bool IsList(const IParameter& param) {
    return param.Kind() == kParamBool || param.Kind() == kParamEnum;
}

int32 FlagsOf(const IParameter& param) {
    return (param.CanAutomate() ? ParameterInfo::kCanAutomate : 0) |
           (IsList(param) ? ParameterInfo::kIsList : 0);
}

// A list has one entry per display text; a range is continuous.
int32 StepCountOf(const IParameter& param) {
    // Counts steps, not entries: a list with 2 texts gives 1, and 0 marks a continuous range.
    return IsList(param) ? static_cast<int32>(param.DisplayTexts().size()) - 1 : 0;
}

} // namespace

ICoreParameterVST3::ICoreParameterVST3(const IParameter& param, ParamID id, UnitID unit) noexcept
    : Parameter(nullptr, id, nullptr, param.NormalizeValue(param.DefaultValue()), StepCountOf(param),
                FlagsOf(param), unit),
      mParam(param) {
    widen(mInfo.title, param.Name());
    widen(mInfo.units, param.GetUnitText());
    setPrecision(param.Precision());
}

ParamValue ICoreParameterVST3::toPlain(ParamValue normalized) const noexcept {
    return mParam.AppliedValueOfNormalized(normalized);
}

ParamValue ICoreParameterVST3::toNormalized(ParamValue plain) const noexcept {
    return mParam.NormalizeValue(plain);
}

void ICoreParameterVST3::toString(ParamValue normalized, String128 text) const noexcept {
    if (text == nullptr) {
        return;
    }
    char value[kParamTextSize] = {};
    mParam.FormatValueText(toPlain(normalized), value, sizeof(value));
    // The capacity is passed because an array parameter arrives as a bare pointer, which carries
    // no length.
    widen(text, 128, value);
}

bool ICoreParameterVST3::fromString(const TChar* text, ParamValue& normalized) const noexcept {
    if (text == nullptr) {
        return false;
    }
    char narrowed[128] = {};
    narrow(narrowed, text);
    double plain = 0.0;
    // Text the core cannot read leaves normalized untouched.
    if (!mParam.ParseValueText(narrowed, plain)) {
        return false;
    }
    normalized = mParam.NormalizeValue(plain);
    return true;
}

IHostBypassParameterVST3::IHostBypassParameterVST3(ParamID id, UnitID unit) noexcept
    : StringListParameter(u"Bypass", id, nullptr,
                          ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass,
                          unit) {
    // The order fixes the entry numbers: off is 0 and on is 1, matching the values toPlain
    // returns.
    appendString(u"off");
    appendString(u"on");
}

ParamValue IHostBypassParameterVST3::toPlain(ParamValue normalized) const noexcept {
    return HostBypassOf(normalized) ? 1.0 : 0.0;
}

} // namespace cindermill
