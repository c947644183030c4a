/*
 * Converts parameter values between the normalised 0…1 scale, plain values and display texts, and
 * stores the parameters for lookup by index or id. Each parameter keeps its current value
 * normalised in an atomic, while its description sits in a plain record that the conversions
 * consult, above all for the step count. Text output goes from normalised to plain to characters,
 * and text input runs the same path backwards, leaving the result untouched on failure. The
 * container keeps a list and an id index that must change together.
 */
#include "vst3/sdk/Parameters.h"

#include "vst3/sdk/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <new>
#include <utility>

namespace vst3 {

namespace {

// NaN is tested first because its comparisons are all false, so std::clamp would hand it back
// unchanged.
ParamValue clampNormalized(ParamValue value) noexcept {
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

/// Index 0 … stepCount of a normalised value: entry k covers k/(n) … (k+1)/n of n = stepCount + 1
/// equal parts, and 1.0 belongs to the last entry.
int64 stepIndex(ParamValue normalized, int32 stepCount) noexcept {
    // With a step count of 3 there are four parts: 0.5 * 4 gives index 2, while 1.0 * 4 gives 4,
    // which the minimum below cuts to 3. Adding 1.0 as a double also avoids overflow at the
    // largest int32 step count.
    const auto index = static_cast<int64>(clampNormalized(normalized) * (stepCount + 1.0));
    return std::min<int64>(stepCount, index);
}

/// Integer part of `value`, saturated to the int64 range (NaN gives 0).
int64 truncateToInt64(double value) noexcept {
    if (std::isnan(value)) {
        return 0;
    }
    // Just below 2^63 (about 9.223e18): converting a double outside the int64 range is undefined,
    // so the clamp must come before the cast.
    constexpr double kLimit = 9.2e18;
    return static_cast<int64>(std::clamp(value, -kLimit, kLimit));
}

/// The leading number of a text as ASCII: leading white space and a '+' skipped, stopped at the
/// first unit outside ASCII (which cannot belong to a number).
struct NumberText {
    char chars[128];
    int32 length = 0;

    explicit NumberText(const TChar* text) noexcept {
        int32 at = 0;
        while (text[at] == u' ' || (text[at] >= u'\t' && text[at] <= u'\r')) {
            ++at;
        }
        // std::from_chars accepts a leading minus but no plus and no white space, so both are
        // removed before it runs.
        if (text[at] == u'+') {
            ++at;
        }
        while (length < 127 && text[at] != 0 && text[at] < 0x80) {
            chars[length++] = static_cast<char>(text[at++]);
        }
        chars[length] = '\0';
    }
};

/// A finite number at the start of `text` (trailing text is ignored).
bool parseDouble(const TChar* text, double& value) noexcept {
    const NumberText number(text);
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(number.chars, number.chars + number.length, parsed);
    // std::from_chars also reads "inf" and "nan", which the finiteness test turns down. For "12.5
    // dB" it stops at the space and yields 12.5.
    if (error != std::errc{} || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool parseInteger(const TChar* text, int64& value) noexcept {
    const NumberText number(text);
    int64 parsed = 0;
    // Parsing stops at the first non-digit, so "7.9" gives 7; a number beyond int64 reports an
    // error and the text is refused.
    const auto [end, error] = std::from_chars(number.chars, number.chars + number.length, parsed);
    if (error != std::errc{}) {
        return false;
    }
    value = parsed;
    return true;
}

void writeAscii(const char* begin, const char* end, String128 text) noexcept {
    int32 count = 0;
    for (const char* c = begin; c != end && count < 127; ++c) {
        text[count++] = static_cast<TChar>(static_cast<unsigned char>(*c));
    }
    // At most 127 units have been written by now, so this call is left at least one unit of the
    // 128.
    copyString(text + count, 128 - count, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Parameter

Parameter::Parameter(const TChar* title, ParamID id, const TChar* units, ParamValue defaultNormalized,
                     int32 stepCount, int32 flags, UnitID unitId, const TChar* shortTitle) noexcept {
    mInfo.id = id;
    copyString(mInfo.title, title);
    copyString(mInfo.shortTitle, shortTitle);
    copyString(mInfo.units, units);
    mInfo.stepCount = stepCount;
    mInfo.defaultNormalizedValue = clampNormalized(defaultNormalized);
    mInfo.unitId = unitId;
    mInfo.flags = flags;
    mValue.store(mInfo.defaultNormalizedValue, std::memory_order_relaxed);
}

Parameter::Parameter(const ParameterInfo& info) noexcept : mInfo(info) {
    mValue.store(clampNormalized(info.defaultNormalizedValue), std::memory_order_relaxed);
}

bool Parameter::setNormalized(ParamValue value) noexcept {
    const ParamValue clamped = clampNormalized(value);
    // The exchange stores the new value and fetches the old one in a single atomic step, so no
    // other thread's write can slip between them. Because NaN was already turned into 0, the
    // comparison is meaningful. Relaxed order suffices for the value itself but publishes no other
    // data.
    return mValue.exchange(clamped, std::memory_order_relaxed) != clamped;
}

void Parameter::setPrecision(int32 precision) noexcept {
    mPrecision = std::clamp(precision, 0, 15);
}

ParamValue Parameter::toPlain(ParamValue normalized) const noexcept {
    return normalized;
}

ParamValue Parameter::toNormalized(ParamValue plain) const noexcept {
    return plain;
}

void Parameter::formatPlain(ParamValue plain, bool toggle, String128 text) const noexcept {
    if (toggle) {
        widen(text, 128, plain > 0.5 ? "On" : "Off");
        return;
    }
    // The largest double has 309 digits before the point; with a sign, the point and 15 decimals
    // that makes 326 characters. The output is then cut to 127 units by writeAscii.
    char chars[352]; // the longest fixed-point double with 15 digits after the point fits
    const auto [end, error] =
        std::to_chars(chars, chars + sizeof(chars), plain, std::chars_format::fixed, mPrecision);
    writeAscii(chars, error == std::errc{} ? end : chars, text);
}

void Parameter::toString(ParamValue normalized, String128 text) const noexcept {
    if (text != nullptr) {
        formatPlain(normalized, mInfo.stepCount == 1, text);
    }
}

bool Parameter::fromString(const TChar* text, ParamValue& normalized) const noexcept {
    double value = 0.0;
    if (text == nullptr || !parseDouble(text, value)) {
        return false;
    }
    normalized = clampNormalized(value);
    return true;
}

// ---------------------------------------------------------------------------------------------
// RangeParameter

RangeParameter::RangeParameter(const TChar* title, ParamID id, const TChar* units, ParamValue minPlain,
                               ParamValue maxPlain, ParamValue defaultPlain, int32 stepCount, int32 flags,
                               UnitID unitId, const TChar* shortTitle) noexcept
    : Parameter(title, id, units, 0.0, stepCount, flags, unitId, shortTitle), mMinPlain(minPlain),
      mMaxPlain(maxPlain) {
    // The base was built with 0.0 because the range members are set only after it. With a range of
    // 20 to 220, a default of 70 becomes (70 - 20) / 200 = 0.25.
    mInfo.defaultNormalizedValue = clampNormalized(toNormalized(defaultPlain));
    mValue.store(mInfo.defaultNormalizedValue, std::memory_order_relaxed);
}

RangeParameter::RangeParameter(const ParameterInfo& info, ParamValue minPlain, ParamValue maxPlain) noexcept
    : Parameter(info), mMinPlain(minPlain), mMaxPlain(maxPlain) {}

ParamValue RangeParameter::toPlain(ParamValue normalized) const noexcept {
    if (mInfo.stepCount > 1) {
        // With minimum -2 and step count 4, 0.5 * 5 = 2.5 gives index 2 and plain value 0. The
        // maximum plays no part in this branch.
        return static_cast<ParamValue>(stepIndex(normalized, mInfo.stepCount)) + mMinPlain;
    }
    return normalized * (mMaxPlain - mMinPlain) + mMinPlain;
}

ParamValue RangeParameter::toNormalized(ParamValue plain) const noexcept {
    if (mInfo.stepCount > 1) {
        // Divides by the step count, not by the number of entries, so the last step lands on 1.0.
        // The round trip holds: step 1 of 3 gives 1/3, and 1/3 * 4 = 1.33 leads back to index 1.
        return (plain - mMinPlain) / mInfo.stepCount;
    }
    const ParamValue range = mMaxPlain - mMinPlain;
    return range != 0.0 ? (plain - mMinPlain) / range : 0.0;
}

void RangeParameter::toString(ParamValue normalized, String128 text) const noexcept {
    if (text == nullptr) {
        return;
    }
    if (mInfo.stepCount > 1) {
        char chars[24];
        const auto [end, error] =
            std::to_chars(chars, chars + sizeof(chars), truncateToInt64(toPlain(normalized)));
        writeAscii(chars, error == std::errc{} ? end : chars, text);
        return;
    }
    formatPlain(toPlain(normalized), mInfo.stepCount == 1, text);
}

bool RangeParameter::fromString(const TChar* text, ParamValue& normalized) const noexcept {
    if (text == nullptr) {
        return false;
    }
    // The range may run downwards, but std::clamp needs its bounds in order. With minimum 10 and
    // maximum 0, the text "-3" is clamped to 0 and becomes (0 - 10) / -10 = 1.0.
    const ParamValue low = std::min(mMinPlain, mMaxPlain);
    const ParamValue high = std::max(mMinPlain, mMaxPlain);
    if (mInfo.stepCount > 1) {
        int64 value = 0;
        if (!parseInteger(text, value)) {
            return false;
        }
        normalized = clampNormalized(toNormalized(std::clamp(static_cast<ParamValue>(value), low, high)));
        return true;
    }
    double value = 0.0;
    if (!parseDouble(text, value)) {
        return false;
    }
    normalized = clampNormalized(toNormalized(std::clamp(value, low, high)));
    return true;
}

// ---------------------------------------------------------------------------------------------
// StringListParameter

StringListParameter::StringListParameter(const TChar* title, ParamID id, const TChar* units, int32 flags,
                                         UnitID unitId, const TChar* shortTitle) noexcept
    : Parameter(title, id, units, 0.0, -1, flags, unitId, shortTitle) {}

bool StringListParameter::appendString(const TChar* text) noexcept {
    if (text == nullptr) {
        return false;
    }
    try {
        mEntries.emplace_back(text);
    } catch (...) {
        return false;
    }
    // The count starts at -1, so the first entry makes it 0 and a third makes it 2. It is raised
    // after the entry is stored, so a failed allocation leaves both unchanged. Each append also
    // shifts what existing normalised values mean.
    ++mInfo.stepCount;
    return true;
}

bool StringListParameter::replaceString(int32 index, const TChar* text) noexcept {
    if (text == nullptr || index < 0 || index >= getEntryCount()) {
        return false;
    }
    try {
        mEntries[static_cast<std::size_t>(index)] = text;
    } catch (...) {
        return false;
    }
    return true;
}

ParamValue StringListParameter::toPlain(ParamValue normalized) const noexcept {
    if (mInfo.stepCount <= 0) {
        return 0.0;
    }
    return static_cast<ParamValue>(stepIndex(normalized, mInfo.stepCount));
}

ParamValue StringListParameter::toNormalized(ParamValue plain) const noexcept {
    // Covers an empty list (-1) and a single entry (0), where the division below would be by zero.
    if (mInfo.stepCount <= 0) {
        return 0.0;
    }
    return plain / mInfo.stepCount;
}

void StringListParameter::toString(ParamValue normalized, String128 text) const noexcept {
    if (text == nullptr) {
        return;
    }
    const auto index = static_cast<std::size_t>(toPlain(normalized));
    // An empty list also yields index 0, so the bound check is what keeps this from reading a
    // missing entry.
    copyString(text, 128, index < mEntries.size() ? mEntries[index].c_str() : nullptr);
}

bool StringListParameter::fromString(const TChar* text, ParamValue& normalized) const noexcept {
    if (text == nullptr) {
        return false;
    }
    const std::u16string_view wanted(text);
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
        // The whole text must match, including case and spaces. The second of three entries gives
        // 1 / 2 = 0.5.
        if (mEntries[i] == wanted) {
            normalized = toNormalized(static_cast<ParamValue>(i));
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// ParameterContainer

Parameter* ParameterContainer::addParameter(std::unique_ptr<Parameter> parameter) noexcept {
    if (parameter == nullptr) {
        return nullptr;
    }
    try {
        // The id is read before the move, which leaves the pointer empty.
        const ParamID id = parameter->getId();
        mParameters.push_back(std::move(parameter));
        try {
            mIndexById.insert_or_assign(id, mParameters.size() - 1);
        } catch (...) {
            // Undoes the append so that list and index stay in step. This destroys the parameter,
            // so after a null result the caller must not use a raw pointer to it.
            mParameters.pop_back();
            return nullptr;
        }
        // The address survives later additions, since a growing vector moves the owning pointers
        // and not the parameters. It ends with removeAll or the container.
        return mParameters.back().get();
    } catch (...) {
        return nullptr;
    }
}

Parameter* ParameterContainer::getParameter(ParamID id) const noexcept {
    // The index holds the id as it was when added; changing it later through getInfo does not
    // update this lookup.
    const auto found = mIndexById.find(id);
    return found != mIndexById.end() ? mParameters[found->second].get() : nullptr;
}

Parameter* ParameterContainer::getParameterByIndex(int32 index) const noexcept {
    if (index < 0 || index >= getParameterCount()) {
        return nullptr;
    }
    return mParameters[static_cast<std::size_t>(index)].get();
}

void ParameterContainer::removeAll() noexcept {
    // Both must be emptied together: a position left in the index would point past the end of the
    // cleared list.
    mIndexById.clear();
    mParameters.clear();
}

} // namespace vst3
