#include "core/IParameter.h"

#include "core/IText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace cindermill {

namespace {

constexpr int kMaxPrecision = 6;

double FiniteOr(double value, double fallback) {
    return std::isfinite(value) ? value : fallback;
}

bool RoundsToStep(double step) {
    return std::isfinite(step) && step > 0.0;
}

bool IsUsableShape(double shape) {
    return std::isfinite(shape) && shape > 0.0;
}

// Truncates toward zero when the result fits a 32-bit integer.
bool TruncateToInt(double value, int& result) {
    // Converting a double that does not fit an int is undefined, so the range is tested first. The
    // bounds are exclusive because -2147483648.5 still truncates into range, and the negated test
    // also turns NaN away.
    if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return false;
    }
    result = static_cast<int>(value);
    return true;
}

int PrecisionOfStep(double step) {
    int precision = 0;
    double scaled = step;
    while (precision < kMaxPrecision && scaled != std::floor(scaled)) {
        ++precision;
        scaled *= 10.0;
    }
    return precision;
}

} // namespace

void IParameter::DefineDouble(std::string_view name, double defaultValue, double minimum, double maximum,
                              double step, std::string_view label, double shape) {
    // Only an undefined parameter becomes a double; DefineBool and DefineInt have set their kind
    // by now and keep it.
    if (mKind == kParamNone) {
        mKind = kParamDouble;
    }
    CopyFixedText(mName, name);
    CopyFixedText(mLabel, label);
    // Defining clears the group, so SetGroup has to come after it.
    CopyFixedText(mGroup, {});

    // Non-finite arguments would turn every later conversion into NaN; replace them by harmless values.
    minimum = FiniteOr(minimum, 0.0);
    step = FiniteOr(step, 0.0);
    maximum = FiniteOr(maximum, minimum);
    defaultValue = FiniteOr(defaultValue, minimum);

    mMinimum = minimum;
    // The range is at least one step wide; a step that does not round (0 or negative) widens nothing,
    // so the maximum is never below the minimum.
    mMaximum = std::max(maximum, minimum + (RoundsToStep(step) ? step : 0.0));
    mStep = step;
    mDefault = defaultValue;
    StoreValue(defaultValue);
    mPrecision = PrecisionOfStep(step);
    // An unusable shape leaves the previous exponent, which keeps the division by mShape in
    // NormalizeValue valid.
    if (IsUsableShape(shape)) {
        mShape = shape;
    }
}

void IParameter::DefineBool(std::string_view name, bool defaultValue, std::string_view label) {
    if (mKind == kParamNone) {
        mKind = kParamBool;
    }
    DefineDouble(name, defaultValue ? 1.0 : 0.0, 0.0, 1.0, 1.0, label, 1.0);
    AddDisplayText(0, "off");
    AddDisplayText(1, "on");
}

void IParameter::DefineInt(std::string_view name, int defaultValue, int minimum, int maximum,
                           std::string_view label) {
    if (mKind == kParamNone) {
        mKind = kParamInt;
    }
    DefineDouble(name, defaultValue, minimum, maximum, 1.0, label, 1.0);
}

void IParameter::DefineEnum(std::string_view name, int defaultValue, std::span<const std::string_view> texts,
                            std::string_view label) {
    if (mKind == kParamNone) {
        mKind = kParamEnum;
    }
    const int last = texts.empty() ? 0 : static_cast<int>(texts.size()) - 1;
    DefineDouble(name, defaultValue, 0.0, last, 1.0, label, 1.0);
    for (std::size_t k = 0; k < texts.size(); ++k) {
        AddDisplayText(static_cast<int>(k), texts[k]);
    }
}

void IParameter::AddDisplayText(int value, std::string_view text) {
    IDisplayText entry;
    entry.value = value;
    CopyFixedText(entry.text, text);
    mDisplayTexts.push_back(entry);
}

void IParameter::SetShapeExponent(double shape) {
    if (IsUsableShape(shape)) {
        mShape = shape;
    }
}

void IParameter::SetGroup(std::string_view group) {
    CopyFixedText(mGroup, group);
}

double IParameter::Stepped(double plain) const {
    if (mKind != kParamDouble && RoundsToStep(mStep)) {
        // Adding 0.5 before floor rounds halves upward for either sign: with step 1, 2.5 gives 3
        // and -2.5 gives -2.
        plain = std::floor(plain / mStep + 0.5) * mStep;
    }
    return std::min(plain, mMaximum);
}

double IParameter::AppliedValue(double plain) const {
    return std::isfinite(plain) ? Stepped(std::clamp(plain, mMinimum, mMaximum)) : mDefault;
}

double IParameter::AppliedValueOfNormalized(double x) const {
    if (!std::isfinite(x)) {
        return Value();
    }
    x = std::clamp(x, 0.0, 1.0);
    return Stepped(mMinimum + std::pow(x, mShape) * (mMaximum - mMinimum));
}

void IParameter::SetFromNormalized(double x) {
    StoreValue(AppliedValueOfNormalized(x));
}

void IParameter::SetValue(double plain) {
    StoreValue(AppliedValue(plain));
}

// Inverse of DenormalizeValue. With range 0 to 100 and shape 2, plain 25 gives 0.25 to the power
// 1/2, which is 0.5; back again, 0.5 squared times 100 is 25.
double IParameter::NormalizeValue(double plain) const {
    const double width = mMaximum - mMinimum;
    if (!(width > 0.0) || std::isnan(plain)) {
        return 0.0;
    }
    const double clamped = std::clamp(plain, mMinimum, mMaximum);
    return std::pow((clamped - mMinimum) / width, 1.0 / mShape);
}

double IParameter::DenormalizeValue(double x) const {
    if (std::isnan(x)) {
        return mMinimum;
    }
    x = std::clamp(x, 0.0, 1.0);
    return mMinimum + std::pow(x, mShape) * (mMaximum - mMinimum);
}

int IParameter::IntValue() const {
    int result = 0;
    if (!TruncateToInt(Value(), result)) {
        result = Value() > 0.0 ? 2147483647 : -2147483647 - 1;
    }
    return result;
}

// The first entry for the truncated value decides, so 1.9 finds the entry for 1. If that entry's
// text is empty the result is null, even when a later entry has the same value.
const char* IParameter::FindDisplayText(double plain) const {
    int truncated = 0;
    if (!TruncateToInt(plain, truncated)) {
        return nullptr;
    }
    for (const IDisplayText& entry : mDisplayTexts) {
        if (entry.value == truncated) {
            return entry.text[0] != '\0' ? entry.text : nullptr;
        }
    }
    return nullptr;
}

void IParameter::FormatValueText(double plain, char* text, std::size_t capacity) const {
    if (text == nullptr || capacity == 0) {
        return;
    }
    // Looked up before the sign is turned, because display texts belong to the stored value, not
    // to the negated one shown.
    if (const char* displayText = FindDisplayText(plain)) {
        std::snprintf(text, capacity, "%s", displayText);
        return;
    }
    if (mNegateDisplay) {
        plain = -plain;
    }
    int truncated = 0;
    if (mPrecision > 0) {
        // Going through an int drops the fraction and the sign of zero: 3.7 prints "3" and -0.4
        // prints "0".
        std::snprintf(text, capacity, "%.*f", mPrecision, plain);
    } else if (TruncateToInt(plain, truncated)) {
        std::snprintf(text, capacity, "%d", truncated);
    } else {
        std::snprintf(text, capacity, "%.0f", std::trunc(plain));
    }
}

bool IParameter::ParseValueText(std::string_view text, double& plain) const {
    const std::string_view trimmed = TrimSpace(text);
    if (trimmed.empty()) {
        return false;
    }
    // Display texts are tried before numbers, so a display text that looks like a number stands
    // for its entry's value.
    for (const IDisplayText& entry : mDisplayTexts) {
        if (entry.text[0] != '\0' && EqualsIgnoringCase(trimmed, entry.text)) {
            plain = AppliedValue(entry.value);
            return true;
        }
    }
    double number = 0.0;
    std::string_view rest = trimmed;
    // std::from_chars accepts a leading minus but no plus, so the plus is removed here.
    if (!rest.empty() && rest.front() == '+') {
        rest.remove_prefix(1);
    }
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), number);
    if (error != std::errc() || !std::isfinite(number)) {
        return false;
    }
    // What follows the number may only be the label (the unit a value text is shown with).
    const std::string_view unit = TrimSpace(rest.substr(static_cast<std::size_t>(end - rest.data())));
    if (!unit.empty() && !EqualsIgnoringCase(unit, mLabel)) {
        return false;
    }
    // With label "dB" and a negated display, "6 dB" is read as 6 and becomes -6 before clamping
    // and stepping.
    plain = AppliedValue(mNegateDisplay ? -number : number);
    return true;
}

const char* IParameter::GetUnitText() const {
    return FindDisplayText(Value()) != nullptr ? "" : mLabel;
}

} // namespace cindermill
