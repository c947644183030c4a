#include "vst3/IHostParameters.h"

#include "vst3/IEffectVST3.h"
#include "vst3/sdk/Strings.h"

#include <cmath>

namespace cindermill {

using namespace vst3;

namespace {

// A switch and an enumeration have one entry per display text; an integer range one step per integer
// (so hosts automate it in steps, never through the values between two), and a continuous range none.
int32 StepCountOf(const IParameter& param) {
    switch (param.Kind()) {
    case kParamBool:
    case kParamEnum:
        return static_cast<int32>(param.DisplayTexts().size()) - 1;
    case kParamInt: {
        const double steps = std::floor(param.Maximum() - param.Minimum());
        return steps > 0.0 && steps < 1e6 ? static_cast<int32>(steps) : 0;
    }
    default:
        return 0;
    }
}

// A list shows a text for every step: a switch, an enumeration, and an integer range that names each of
// its values.
bool IsList(const IParameter& param) {
    if (param.Kind() == kParamBool || param.Kind() == kParamEnum) {
        return true;
    }
    if (param.Kind() != kParamInt || StepCountOf(param) <= 0) {
        return false;
    }
    for (int32 k = 0; k <= StepCountOf(param); ++k) {
        if (param.FindDisplayText(param.Minimum() + k) == nullptr) {
            return false;
        }
    }
    return true;
}

int32 FlagsOf(const IParameter& param) {
    return (param.CanAutomate() ? ParameterInfo::kCanAutomate : 0) |
           (IsList(param) ? ParameterInfo::kIsList : 0);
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
    : StringListParameter(u"Host Bypass", id, nullptr,
                          ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass,
                          unit) {
    appendString(u"off");
    appendString(u"on");
}

ParamValue IHostBypassParameterVST3::toPlain(ParamValue normalized) const noexcept {
    return HostBypassOf(normalized) ? 1.0 : 0.0;
}

} // namespace cindermill
