#pragma once
// Parameter descriptions shown to the host: the plain Parameter, RangeParameter (a linear range
// of plain values, optionally in integer steps), StringListParameter (one text per step) and the
// ParameterContainer that owns them in the order the host enumerates them.

#include "vst3/sdk/EditController.h"
#include "vst3/sdk/Units.h"

#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vst3 {

/// A parameter with a normalised value; its plain value is the normalised value itself.
/// Texts given to the constructors are copied and cut to 127 units.
class Parameter {
public:
    Parameter(const TChar* title, ParamID id, const TChar* units = nullptr,
              ParamValue defaultNormalized = 0.0, int32 stepCount = 0,
              int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId,
              const TChar* shortTitle = nullptr) noexcept;
    /// Copies the record; the current value becomes its default.
    explicit Parameter(const ParameterInfo& info) noexcept;
    virtual ~Parameter() = default;
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    const ParameterInfo& getInfo() const noexcept { return mInfo; }
    ParameterInfo& getInfo() noexcept { return mInfo; }
    ParamID getId() const noexcept { return mInfo.id; }

    /// Stores `value` clamped to 0…1 (NaN counts as 0); returns whether the value changed.
    virtual bool setNormalized(ParamValue value) noexcept;
    ParamValue getNormalized() const noexcept { return mValue.load(std::memory_order_relaxed); }

    /// Digits after the point in value texts (0…15).
    int32 getPrecision() const noexcept { return mPrecision; }
    void setPrecision(int32 precision) noexcept;

    /// Plain value of a normalised value.
    virtual ParamValue toPlain(ParamValue normalized) const noexcept;
    /// Normalised value of a plain value.
    virtual ParamValue toNormalized(ParamValue plain) const noexcept;
    /// Value text of a normalised value: "On"/"Off" for a toggle (step count 1), else the value
    /// with the precision's digits.
    virtual void toString(ParamValue normalized, String128 text) const noexcept;
    /// Normalised value of a text; false when the text is not understood (`normalized` is then
    /// left alone).
    virtual bool fromString(const TChar* text, ParamValue& normalized) const noexcept;

protected:
    /// Writes `plain` with the precision's digits, or "On"/"Off" when `toggle`.
    void formatPlain(ParamValue plain, bool toggle, String128 text) const noexcept;

    ParameterInfo mInfo{};
    std::atomic<ParamValue> mValue{0.0};
    int32 mPrecision = 4;
};

/// Plain values from `minPlain` to `maxPlain`; with a step count above 1 the plain values are
/// the integers minPlain … minPlain + stepCount.
class RangeParameter : public Parameter {
public:
    RangeParameter(const TChar* title, ParamID id, const TChar* units = nullptr, ParamValue minPlain = 0.0,
                   ParamValue maxPlain = 1.0, ParamValue defaultPlain = 0.0, int32 stepCount = 0,
                   int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId,
                   const TChar* shortTitle = nullptr) noexcept;
    /// Copies the record unchanged.
    RangeParameter(const ParameterInfo& info, ParamValue minPlain, ParamValue maxPlain) noexcept;

    ParamValue getMin() const noexcept { return mMinPlain; }
    ParamValue getMax() const noexcept { return mMaxPlain; }

    ParamValue toPlain(ParamValue normalized) const noexcept override;
    ParamValue toNormalized(ParamValue plain) const noexcept override;
    /// Stepped: the integer plain value; otherwise the plain value as Parameter formats it.
    void toString(ParamValue normalized, String128 text) const noexcept override;
    /// Stepped: an integer; otherwise a number clamped to the range.
    bool fromString(const TChar* text, ParamValue& normalized) const noexcept override;

private:
    ParamValue mMinPlain;
    ParamValue mMaxPlain;
};

/// One text per step: n entries give step count n - 1 and plain values 0 … n - 1.
class StringListParameter : public Parameter {
public:
    StringListParameter(const TChar* title, ParamID id, const TChar* units = nullptr,
                        int32 flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList,
                        UnitID unitId = kRootUnitId, const TChar* shortTitle = nullptr) noexcept;

    /// Adds an entry (stored whole) and raises the step count; false for null or out of memory.
    bool appendString(const TChar* text) noexcept;
    /// Replaces entry `index`; false for a bad index, null or out of memory.
    bool replaceString(int32 index, const TChar* text) noexcept;
    int32 getEntryCount() const noexcept { return static_cast<int32>(mEntries.size()); }

    /// Entry index of a normalised value.
    ParamValue toPlain(ParamValue normalized) const noexcept override;
    ParamValue toNormalized(ParamValue plain) const noexcept override;
    /// The entry's text (cut to 127 units); empty without entries.
    void toString(ParamValue normalized, String128 text) const noexcept override;
    /// Exact match with an entry; the first match wins.
    bool fromString(const TChar* text, ParamValue& normalized) const noexcept override;

private:
    std::vector<std::u16string> mEntries;
};

/// Owns the parameters in insertion order (the host's enumeration order) and finds them by id.
class ParameterContainer {
public:
    /// Takes ownership and returns the stored parameter; null for null or out of memory. A
    /// second parameter with a used id is listed too, and the id then finds the newer one.
    Parameter* addParameter(std::unique_ptr<Parameter> parameter) noexcept;
    /// Null for an unknown id.
    Parameter* getParameter(ParamID id) const noexcept;
    /// Null for an index outside the list.
    Parameter* getParameterByIndex(int32 index) const noexcept;
    int32 getParameterCount() const noexcept { return static_cast<int32>(mParameters.size()); }
    void removeAll() noexcept;

private:
    std::vector<std::unique_ptr<Parameter>> mParameters;
    std::unordered_map<ParamID, std::size_t> mIndexById;
};

} // namespace vst3
