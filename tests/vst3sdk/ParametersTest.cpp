// Conversions, value texts and records of the parameter classes and their container.

#include "vst3/sdk/Parameters.h"

#include "vst3/sdk/Strings.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace vst3 {
namespace {

// Drives the parameter classes through their three forms of a value, normalised, plain and text,
// mostly with tables of cases at the edges of each step. A Parameter stores a normalised value,
// RangeParameter maps it onto a minimum and maximum, and StringListParameter maps it onto its
// entries. The text checks go through textOf, and fromString is tested as the way back. The last
// test covers the container, which keeps parameters in order of insertion and finds them by id.
std::u16string textOf(const Parameter& parameter, ParamValue normalized) {
    String128 text;
    parameter.toString(normalized, text);
    return text;
}

TEST(ParameterHelperTest, ConstructorFillsTheRecord) {
    const Parameter parameter(u"Preset", 0x70727374, nullptr, 0.0, 20, ParameterInfo::kIsProgramChange, 3,
                              u"Pr");
    const ParameterInfo& info = parameter.getInfo();
    EXPECT_EQ(info.id, 0x70727374u);
    EXPECT_EQ(std::u16string_view(info.title), u"Preset");
    EXPECT_EQ(std::u16string_view(info.shortTitle), u"Pr");
    // Null units leave an empty string in the record.
    EXPECT_EQ(info.units[0], 0);
    EXPECT_EQ(info.stepCount, 20);
    EXPECT_EQ(info.defaultNormalizedValue, 0.0);
    EXPECT_EQ(info.unitId, 3);
    EXPECT_EQ(info.flags, ParameterInfo::kIsProgramChange);

    const std::u16string longTitle(200, u'x');
    const Parameter cut(longTitle.c_str(), 1);
    // 128 characters of room less the terminator: a longer title is cut, not refused.
    EXPECT_EQ(std::u16string_view(cut.getInfo().title).size(), 127u);
    // A parameter made from only a title and an id can be automated by default.
    EXPECT_EQ(cut.getInfo().flags, ParameterInfo::kCanAutomate);
}

TEST(ParameterHelperTest, ValueIsClampedAndChangesReported) {
    Parameter parameter(u"P", 1, nullptr, 0.25);
    EXPECT_EQ(parameter.getNormalized(), 0.25);
    // The result tells whether the stored value changed, not whether the input was valid: 0.25
    // over 0.25 is false, while 1.5 is clamped to 1.0 and counts as a change.
    EXPECT_FALSE(parameter.setNormalized(0.25));
    EXPECT_TRUE(parameter.setNormalized(1.5));
    EXPECT_EQ(parameter.getNormalized(), 1.0);
    EXPECT_TRUE(parameter.setNormalized(-2.0));
    EXPECT_EQ(parameter.getNormalized(), 0.0);
    EXPECT_TRUE(parameter.setNormalized(0.5));
    // NaN compares false with everything, so a clamp built from comparisons alone could let it
    // through; it has to end up as 0.
    parameter.setNormalized(std::nan(""));
    EXPECT_EQ(parameter.getNormalized(), 0.0);
}

TEST(ParameterHelperTest, TextsOfPlainAndToggleParameters) {
    Parameter plain(u"P", 1);
    EXPECT_EQ(textOf(plain, 0.5), u"0.5000");
    plain.setPrecision(1);
    EXPECT_EQ(textOf(plain, 0.25), u"0.2") << "round half to even";
    // A step count of 1 makes a toggle. It turns on strictly above 0.5, unlike a two-entry string
    // list, where 0.5 already selects the second entry.
    const Parameter toggle(u"T", 2, nullptr, 0.0, 1);
    EXPECT_EQ(textOf(toggle, 0.5), u"Off");
    EXPECT_EQ(textOf(toggle, 0.51), u"On");

    ParamValue value = -1.0;
    // Leading spaces are skipped and text after the number, such as a unit, is ignored.
    EXPECT_TRUE(plain.fromString(u"  0.75 dB", value));
    EXPECT_EQ(value, 0.75);
    EXPECT_TRUE(plain.fromString(u"+3", value));
    EXPECT_EQ(value, 1.0) << "normalised values stay within 0…1";
    value = -1.0;
    // "nan" and "inf" are refused although the C library's number parsing accepts them.
    const char16_t* refused[] = {u"", u"abc", u"nan", u"inf", u"-", u"\u00e9"};
    for (const char16_t* text : refused) {
        EXPECT_FALSE(plain.fromString(text, value)) << toUtf8(text);
    }
    EXPECT_EQ(value, -1.0) << "a refused text leaves the value alone";
    EXPECT_FALSE(plain.fromString(nullptr, value));
}

TEST(RangeParameterTest, ContinuousConversionsAndTexts) {
    // The default is given as a plain value and recorded normalised: (6 + 24) / 48 = 0.625.
    RangeParameter gain(u"Gain", 0, u"dB", -24.0, 24.0, 6.0);
    EXPECT_DOUBLE_EQ(gain.getInfo().defaultNormalizedValue, 0.625);
    EXPECT_DOUBLE_EQ(gain.getNormalized(), 0.625);
    gain.setPrecision(2);
    struct Case {
        ParamValue normalized;
        ParamValue plain;
        const char16_t* text;
    };
    const Case cases[] = {
        {0.0, -24.0, u"-24.00"}, {0.5, 0.0, u"0.00"}, {0.625, 6.0, u"6.00"}, {1.0, 24.0, u"24.00"}};
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(gain.toPlain(c.normalized), c.plain);
        EXPECT_DOUBLE_EQ(gain.toNormalized(c.plain), c.normalized);
        EXPECT_EQ(textOf(gain, c.normalized), c.text);
        ParamValue back = -1.0;
        ASSERT_TRUE(gain.fromString(c.text, back));
        EXPECT_DOUBLE_EQ(back, c.normalized) << toUtf8(c.text);
    }
    ParamValue value = 0.0;
    EXPECT_TRUE(gain.fromString(u"99", value));
    EXPECT_EQ(value, 1.0) << "clamped to the range";
    EXPECT_TRUE(gain.fromString(u"-99", value));
    EXPECT_EQ(value, 0.0);

    // Minimum and maximum are equal, so dividing by the range would be 0 / 0; the result is fixed
    // at 0.
    const RangeParameter empty(u"E", 1, nullptr, 3.0, 3.0, 3.0);
    EXPECT_EQ(empty.toNormalized(3.0), 0.0) << "an empty range has no division by zero";
    EXPECT_EQ(empty.getInfo().defaultNormalizedValue, 0.0);

    const RangeParameter toggle(u"T", 2, nullptr, 0.0, 1.0, 0.0, 1);
    EXPECT_EQ(textOf(toggle, 0.75), u"On") << "step count 1 prints On/Off of the plain value";
}

TEST(RangeParameterTest, SteppedConversionsAndTexts) {
    // Three steps give four values, each with an equal quarter of the range: 0.24 * 4 = 0.96 gives
    // 0, 0.25 * 4 gives 1, and 1.0 * 4 is held to 3. The way back divides by the step count
    // instead, so 2 becomes 2/3, which falls in the third quarter and reads as 2 again.
    const RangeParameter mode(u"Mode", 4, nullptr, 0.0, 3.0, 2.0, 3);
    EXPECT_DOUBLE_EQ(mode.getInfo().defaultNormalizedValue, 2.0 / 3.0);
    struct Case {
        ParamValue normalized;
        ParamValue plain;
        const char16_t* text;
    };
    const Case cases[] = {{0.0, 0.0, u"0"},  {0.24, 0.0, u"0"}, {0.25, 1.0, u"1"},
                          {0.74, 2.0, u"2"}, {1.0, 3.0, u"3"},  {1.7, 3.0, u"3"}};
    for (const Case& c : cases) {
        EXPECT_EQ(mode.toPlain(c.normalized), c.plain) << c.normalized;
        EXPECT_EQ(textOf(mode, c.normalized), c.text) << c.normalized;
    }
    ParamValue value = 0.0;
    EXPECT_TRUE(mode.fromString(u"2", value));
    EXPECT_DOUBLE_EQ(value, 2.0 / 3.0);
    EXPECT_TRUE(mode.fromString(u"7", value));
    EXPECT_EQ(value, 1.0);
    EXPECT_FALSE(mode.fromString(u"two", value));

    const RangeParameter offset(u"Offset", 5, nullptr, 10.0, 14.0, 10.0, 4);
    // 0.5 * 5 = 2.5 gives step 2, and the minimum of 10 is added.
    EXPECT_EQ(offset.toPlain(0.5), 12.0);
    EXPECT_EQ(textOf(offset, 1.0), u"14");
}

TEST(StringListParameterTest, EntriesMapToEqualParts) {
    StringListParameter list(u"Bypass", 0x62706173, nullptr,
                             ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass);
    // The step count is the number of entries less one, so an empty list has -1 and conversions
    // must cope with that.
    EXPECT_EQ(list.getInfo().stepCount, -1);
    EXPECT_EQ(textOf(list, 0.5), u"") << "no entries: empty text";
    EXPECT_EQ(list.toPlain(0.7), 0.0);
    list.appendString(u"off");
    list.appendString(u"on");
    EXPECT_EQ(list.getInfo().stepCount, 1);
    // The flags given to the constructor, combined; appending entries leaves them alone.
    EXPECT_EQ(list.getInfo().flags, 0x10009);
    EXPECT_EQ(list.getInfo().defaultNormalizedValue, 0.0);

    struct Case {
        ParamValue normalized;
        const char16_t* text;
    };
    const Case two[] = {{0.0, u"off"}, {0.49, u"off"}, {0.5, u"on"},
                        {1.0, u"on"},  {-3.0, u"off"}, {9.0, u"on"}};
    for (const Case& c : two) {
        EXPECT_EQ(textOf(list, c.normalized), c.text) << c.normalized;
    }
    list.appendString(u"auto");
    // A third entry moves the boundaries to thirds: 0.34 * 3 = 1.02 gives entry 1 and 0.67 * 3 =
    // 2.01 gives entry 2. The same normalised value can therefore name another entry once the list
    // has grown: 0.49 was "off" with two entries and would now be "on".
    const Case three[] = {{0.33, u"off"}, {0.34, u"on"}, {0.66, u"on"}, {0.67, u"auto"}, {1.0, u"auto"}};
    for (const Case& c : three) {
        EXPECT_EQ(textOf(list, c.normalized), c.text) << c.normalized;
    }
    ParamValue value = -1.0;
    EXPECT_TRUE(list.fromString(u"on", value));
    // Entry 1 of a list with step count 2 is 1 / 2.
    EXPECT_EQ(value, 0.5);
    EXPECT_FALSE(list.fromString(u"On", value)) << "exact match only";
    EXPECT_FALSE(list.fromString(u"o", value));
    EXPECT_TRUE(list.replaceString(1, u"bypassed"));
    // Index 3 is one past the end; replacing never extends the list.
    EXPECT_FALSE(list.replaceString(3, u"x"));
    EXPECT_EQ(textOf(list, 0.5), u"bypassed");
    EXPECT_FALSE(list.appendString(nullptr));
    EXPECT_EQ(list.getEntryCount(), 3);
}

TEST(ParameterContainerTest, InsertionOrderAndLookupById) {
    ParameterContainer container;
    EXPECT_EQ(container.addParameter(nullptr), nullptr);
    // Ownership passes in with the unique_ptr; the returned pointer is only borrowed.
    Parameter* first = container.addParameter(std::make_unique<Parameter>(u"A", 10));
    Parameter* second = container.addParameter(std::make_unique<RangeParameter>(u"B", 3, nullptr, 0.0, 2.0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(container.getParameterCount(), 2);
    EXPECT_EQ(container.getParameterByIndex(0), first);
    EXPECT_EQ(container.getParameterByIndex(1), second);
    EXPECT_EQ(container.getParameterByIndex(2), nullptr);
    EXPECT_EQ(container.getParameterByIndex(-1), nullptr);
    EXPECT_EQ(container.getParameter(3), second);
    EXPECT_EQ(container.getParameter(4), nullptr);
    // A repeated id is not refused: the count goes up to 3, and only the lookup by id changes to
    // the new parameter.
    Parameter* again = container.addParameter(std::make_unique<Parameter>(u"C", 10));
    EXPECT_EQ(container.getParameterCount(), 3);
    EXPECT_EQ(container.getParameter(10), again) << "the newer parameter takes over the id";
    container.removeAll();
    EXPECT_EQ(container.getParameterCount(), 0);
    // The lookup by id must be emptied together with the list, or it would still hand out a
    // removed parameter.
    EXPECT_EQ(container.getParameter(3), nullptr);
}

} // namespace
} // namespace vst3
