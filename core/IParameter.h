#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace cindermill {

// Size in bytes of the fixed text fields of a parameter (name, label, group, display texts).
inline constexpr std::size_t kParamTextSize = 32;

enum IParameterKind : int32_t {
    kParamNone = 0,
    kParamBool = 1,
    kParamInt = 2,
    kParamEnum = 3,
    kParamDouble = 4,
};

// A text that replaces the printed number for one integer value of a parameter.
struct IDisplayText {
    int32_t value = 0;
    char text[kParamTextSize] = {};
};

// One value of the plug-in that a host can automate and the editor can show. Plain values are in the
// parameter's own units; normalised values (0..1) are used only at the host and editor boundaries.
//
// The value is written by the audio thread (under the plug-in mutex) and read by host and editor threads
// without a lock, so it is kept in an atomic: every read sees a whole value. Everything else is set while
// the plug-in is being built and only read afterwards.
//
// Degenerate definitions are made safe: a step of 0 or less (or not finite) means "no rounding", a range
// of zero width normalises every value to 0 and denormalises every value to the minimum, and a shape
// exponent that is not a positive finite number is never taken.
class IParameter {
public:
    IParameter() = default;
    IParameter(const IParameter&) = delete;
    IParameter& operator=(const IParameter&) = delete;

    // Definition ------------------------------------------------------------------------------------
    void DefineDouble(std::string_view name, double defaultValue, double minimum, double maximum, double step,
                      std::string_view label = {}, double shape = 1.0);
    void DefineBool(std::string_view name, bool defaultValue, std::string_view label = {});
    void DefineInt(std::string_view name, int defaultValue, int minimum, int maximum,
                   std::string_view label = {});
    // A choice among named values 0 .. texts.size() - 1 (kParamEnum), each with its display text.
    void DefineEnum(std::string_view name, int defaultValue, std::span<const std::string_view> texts,
                    std::string_view label = {});
    // Appends a pair; an earlier pair for the same value keeps precedence in every lookup.
    void AddDisplayText(int value, std::string_view text);
    void SetShapeExponent(double shape);
    void SetGroup(std::string_view group);
    void SetNegateDisplay(bool negate) { mNegateDisplay = negate; }
    void SetCanAutomate(bool canAutomate) { mCanAutomate = canAutomate; }
    // The version code (major * 10000 + minor * 100 + third) of the release that added the parameter; 0
    // (the default) for a parameter the plug-in had from its first release. States and preset text of
    // an older release do not hold it, so loading them gives it its default; a format whose parameter
    // list is fixed by its first release lists it after everything that release had.
    void SetAddedInVersion(int32_t versionCode) { mAddedInVersion = versionCode; }

    // Conversions -----------------------------------------------------------------------------------
    // Every value a parameter takes passes one rule: the plain value is clamped into the range, and for
    // the bool, int and enum kinds rounded half up to a multiple of the step counted from 0, never above
    // the maximum. AppliedValue and AppliedValueOfNormalized give the value the setters below would store,
    // so that a value text or plain value shown for a normalised value is the one that is applied.

    // The value SetValue(plain) stores: clamped and stepped; a non-finite plain value gives the default.
    [[nodiscard]] double AppliedValue(double plain) const;
    // The value SetFromNormalized(x) stores (x taken within 0..1); the current value for a non-finite x.
    [[nodiscard]] double AppliedValueOfNormalized(double x) const;
    // Sets the value from x in 0..1 (clamped; a non-finite x changes nothing).
    void SetFromNormalized(double x);
    // Sets the plain value, clamped and stepped; a non-finite value gives the default instead.
    void SetValue(double plain);
    // Normalised value of a plain value, clamped into the range first.
    [[nodiscard]] double NormalizeValue(double plain) const;
    [[nodiscard]] double GetNormalizedValue() const { return NormalizeValue(Value()); }
    // Plain value of x without rounding to the step (x is taken within 0..1).
    [[nodiscard]] double DenormalizeValue(double x) const;

    // Text ------------------------------------------------------------------------------------------
    // Writes the text of a plain value into text (capacity bytes, NUL-terminated, cut to fit).
    void FormatValueText(double plain, char* text, std::size_t capacity = kParamTextSize) const;
    void GetValueText(char* text, std::size_t capacity = kParamTextSize) const {
        FormatValueText(Value(), text, capacity);
    }
    // Reads a value text back into the plain value it names: a display text (compared without regard to
    // case), or a leading decimal number, optionally followed by spaces and the label; a negated display
    // is negated back. The result is the applied value of what was read. False (plain untouched) when
    // the text names no value.
    [[nodiscard]] bool ParseValueText(std::string_view text, double& plain) const;
    // Empty when the current value is shown by a display text, else the label.
    [[nodiscard]] const char* GetUnitText() const;
    // The first non-empty display text for the value truncated toward zero, or null.
    [[nodiscard]] const char* FindDisplayText(double plain) const;

    // Reads -----------------------------------------------------------------------------------------
    [[nodiscard]] double Value() const { return mValue.load(std::memory_order_relaxed); }
    [[nodiscard]] bool BoolValue() const { return Value() != 0.0; }
    // The value truncated toward zero, saturated to the 32-bit range.
    [[nodiscard]] int IntValue() const;
    [[nodiscard]] IParameterKind Kind() const { return mKind; }
    [[nodiscard]] double Minimum() const { return mMinimum; }
    [[nodiscard]] double Maximum() const { return mMaximum; }
    [[nodiscard]] double Step() const { return mStep; }
    [[nodiscard]] double Shape() const { return mShape; }
    [[nodiscard]] double DefaultValue() const { return mDefault; }
    [[nodiscard]] int Precision() const { return mPrecision; }
    [[nodiscard]] const char* Name() const { return mName; }
    [[nodiscard]] const char* Label() const { return mLabel; }
    [[nodiscard]] const char* Group() const { return mGroup; }
    [[nodiscard]] bool NegateDisplay() const { return mNegateDisplay; }
    [[nodiscard]] bool CanAutomate() const { return mCanAutomate; }
    [[nodiscard]] std::span<const IDisplayText> DisplayTexts() const { return mDisplayTexts; }
    [[nodiscard]] int32_t AddedInVersion() const { return mAddedInVersion; }

private:
    // Rounds a plain value to the step for the stepped kinds and caps it at the maximum.
    [[nodiscard]] double Stepped(double plain) const;
    void StoreValue(double value) { mValue.store(value, std::memory_order_relaxed); }

    IParameterKind mKind = kParamNone;
    std::atomic<double> mValue{0.0};
    double mMinimum = 0.0;
    double mMaximum = 1.0;
    double mStep = 1.0;
    double mShape = 1.0;
    double mDefault = 0.0;
    int mPrecision = 0;
    char mName[kParamTextSize] = {};
    char mLabel[kParamTextSize] = {};
    char mGroup[kParamTextSize] = {};
    bool mNegateDisplay = false;
    bool mCanAutomate = true;
    int32_t mAddedInVersion = 0;
    std::vector<IDisplayText> mDisplayTexts;
};

} // namespace cindermill
