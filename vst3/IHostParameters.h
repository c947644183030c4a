#pragma once
// The parameter objects the binding registers with the host. A core parameter's object holds no value
// and no conversion of its own: plain values, normalised values and texts all come from its IParameter,
// so what the controller shows for a normalised value is always the value the core applies for it.

#include "core/IParameter.h"
#include "vst3/sdk/Parameters.h"

#include <memory>

namespace cindermill {

// A core parameter as the host sees it. Bool and enum parameters are lists with one entry per display
// text (their plain value is the entry number); the others are continuous ranges between their plain
// minimum and maximum.
class ICoreParameterVST3 final : public vst3::Parameter {
public:
    ICoreParameterVST3(const IParameter& param, vst3::ParamID id, vst3::UnitID unit) noexcept;

    // The plain value the core applies for normalized: stepped for bool, int and enum parameters.
    vst3::ParamValue toPlain(vst3::ParamValue normalized) const noexcept override;
    // The core's normalised value of a plain value (clamped, through the parameter's shape).
    vst3::ParamValue toNormalized(vst3::ParamValue plain) const noexcept override;
    // The core's value text of the value applied for normalized.
    void toString(vst3::ParamValue normalized, vst3::String128 text) const noexcept override;
    // The core reads the text (a display text or a number with or without the label).
    bool fromString(const vst3::TChar* text, vst3::ParamValue& normalized) const noexcept override;

private:
    const IParameter& mParam;
};

// The host bypass, titled "Host Bypass" so that hosts' lists tell it from the effect's own "Bypass": a list
// of "off" and "on" whose plain value and text follow the rule the binding applies (HostBypassOf), so a
// normalised value of exactly 0.5 reads as "off", as it acts.
class IHostBypassParameterVST3 final : public vst3::StringListParameter {
public:
    IHostBypassParameterVST3(vst3::ParamID id, vst3::UnitID unit) noexcept;

    vst3::ParamValue toPlain(vst3::ParamValue normalized) const noexcept override;
};

} // namespace cindermill
