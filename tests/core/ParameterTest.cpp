/*
 * Pins down how IParameter turns a definition into a kind, range, precision and texts, and how a
 * value passes between plain, normalised and text form. Normalised input is limited to 0 to 1,
 * bent by the shape exponent, scaled to the range and, for the integer kind, rounded to the step;
 * NormalizeValue follows the same curve backwards. FormatValueText and ParseValueText work on a
 * plain value passed as an argument, while GetValueText and GetUnitText use the stored one.
 */
#include "core/IParameter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace cindermill {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Formats a plain value without storing it, so texts can be checked even for values that SetValue
// would alter.
std::string ValueText(const IParameter& param, double plain) {
    char text[kParamTextSize];
    param.FormatValueText(plain, text);
    return text;
}

TEST(ParameterTest, PrecisionFollowsTheStep) {
    // Precision is the number of decimals needed to write the step, so 0.25 gives 2. It is capped
    // at 6, which is why 1e-7 does not give 7, and a step of 0 gives 0.
    const struct {
        double step;
        int precision;
    } cases[] = {{0.01, 2}, {0.001, 3}, {0.5, 1}, {0.25, 2}, {1.0, 0}, {1e-7, 6}, {0.0, 0}};
    for (const auto& c : cases) {
        IParameter param;
        param.DefineDouble("p", 0.0, 0.0, 10.0, c.step);
        EXPECT_EQ(param.Precision(), c.precision) << "step " << c.step;
    }
}

TEST(ParameterTest, DefinitionsSetKindRangeAndTexts) {
    IParameter raised;
    // The maximum must lie at least one step above the minimum: 0.5 is less than 0 + 1.0, so it is
    // raised to 1.0.
    raised.DefineDouble("p", 0.0, 0.0, 0.5, 1.0);
    EXPECT_EQ(raised.Kind(), kParamDouble);
    EXPECT_EQ(raised.Maximum(), 1.0);

    IParameter toggle;
    toggle.DefineBool("Bypass", true);
    EXPECT_EQ(toggle.Kind(), kParamBool);
    EXPECT_EQ(toggle.Minimum(), 0.0);
    EXPECT_EQ(toggle.Maximum(), 1.0);
    EXPECT_EQ(toggle.Step(), 1.0);
    EXPECT_EQ(toggle.Precision(), 0);
    EXPECT_EQ(toggle.Value(), 1.0);
    ASSERT_EQ(toggle.DisplayTexts().size(), 2u);
    EXPECT_STREQ(toggle.DisplayTexts()[0].text, "off");
    EXPECT_STREQ(toggle.DisplayTexts()[1].text, "on");

    IParameter mode;
    mode.DefineInt("Saturation Mode", 1, 0, 3);
    EXPECT_EQ(mode.Kind(), kParamInt);
    EXPECT_EQ(mode.DefaultValue(), 1.0);
    EXPECT_TRUE(mode.CanAutomate());
    EXPECT_STREQ(mode.Group(), "");

    IParameter shaped;
    shaped.DefineDouble("s", 0.0, 0.0, 100.0, 0.01, "%", 3.0);
    shaped.DefineDouble("s", 0.0, 0.0, 100.0, 0.01, "%", 0.0); // a shape of 0 keeps the previous one
    EXPECT_EQ(shaped.Shape(), 3.0);
}

TEST(ParameterTest, TextFieldsAreCutToFit) {
    IParameter param;
    // The inputs of 40, 50 and 64 characters are all longer than the 31 a field keeps; they are
    // shortened, not refused.
    const std::string longName(40, 'n');
    param.DefineDouble(longName, 0.0, 0.0, 1.0, 0.1, std::string(50, 'l'));
    param.AddDisplayText(0, std::string(64, 't'));
    EXPECT_EQ(std::string(param.Name()), std::string(31, 'n'));
    EXPECT_EQ(std::string(param.Label()), std::string(31, 'l'));
    EXPECT_EQ(std::string(param.DisplayTexts()[0].text), std::string(31, 't'));
}

TEST(ParameterTest, SetFromNormalizedMapsRoundsAndCaps) {
    // The integer kind rounds to a multiple of the step counted from 0: the middle of 0 to 3 is
    // 1.5 and becomes 2, and the bottom of 0.3 to 3.3 becomes 0. The double kind keeps 0.3 despite
    // a step of 0.5. With shape 3, an input of 0.5 becomes 0.125 and so 12.5 out of 100.
    const struct {
        const char* what;
        IParameterKind kind;
        double minimum, maximum, step, shape, x, expected;
    } cases[] = {
        {"int rounds half up", kParamInt, 0, 3, 1, 1, 0.5, 2.0},
        {"double centre", kParamDouble, -24, 24, 0.01, 1, 0.5, 0.0},
        {"double not rounded", kParamDouble, 0, 1, 0.5, 1, 0.3, 0.3},
        {"shape 3", kParamDouble, 0, 100, 0.01, 3, 0.5, 12.5},
        {"one gives the maximum", kParamInt, -24, 24, 0.01, 1, 1.0, 24.0},
        {"zero gives the minimum", kParamInt, -24, 24, 0.01, 1, 0.0, -24.0},
        {"step rounding counts from 0", kParamInt, 0.3, 3.3, 1, 1, 0.0, 0.0},
        {"above 1 is taken as 1", kParamDouble, 0, 100, 0.01, 1.5, 1.5, 100.0},
        {"below 0 is taken as 0", kParamDouble, 0, 100, 0.01, 1.5, -0.5, 0.0},
    };
    for (const auto& c : cases) {
        IParameter param;
        if (c.kind == kParamInt) {
            param.DefineInt("p", 0, 0, 1); // fixes the kind; the real range follows
        }
        // Replaces range, step and shape but leaves a kind already set by DefineInt; a fresh
        // parameter becomes kParamDouble here.
        param.DefineDouble("p", c.minimum, c.minimum, c.maximum, c.step, "", c.shape);
        param.SetFromNormalized(c.x);
        EXPECT_NEAR(param.Value(), c.expected, 1e-12) << c.what;
        // Only the upper bound is checked, because rounding counted from 0 can land below a
        // minimum that is not a multiple of the step.
        EXPECT_LE(param.Value(), c.maximum) << c.what;
    }
}

TEST(ParameterTest, NormalizeClampsAndFollowsTheShape) {
    IParameter param;
    param.DefineDouble("Saturation", 0.0, 0.0, 100.0, 0.01, "%", 3.0);
    // Normalising undoes the shape with a root: 50 is half the range, and the cube root of 0.5 is
    // about 0.794.
    EXPECT_NEAR(param.NormalizeValue(50.0), std::cbrt(0.5), 1e-12);
    EXPECT_EQ(param.NormalizeValue(150.0), 1.0);
    EXPECT_EQ(param.NormalizeValue(-5.0), 0.0);
    EXPECT_NEAR(param.DenormalizeValue(param.NormalizeValue(37.25)), 37.25, 1e-9);
    param.SetValue(12.5);
    EXPECT_NEAR(param.GetNormalizedValue(), 0.5, 1e-12);
}

TEST(ParameterTest, ValueTextsAndUnitTexts) {
    IParameter toggle;
    toggle.DefineBool("Bypass", false);
    IParameter gain;
    gain.DefineDouble("In Gain", 0.0, -24.0, 24.0, 0.01, "dB");
    IParameter mode;
    mode.DefineInt("Mode", 0, -3, 3, "st");
    IParameter negated;
    negated.DefineDouble("Neg", 0.0, -24.0, 24.0, 0.5, "dB");
    negated.SetNegateDisplay(true);
    IParameter blankText;
    blankText.DefineInt("Blank", 0, 0, 3, "x");
    // An empty display text counts as none, so 2 is shown as a number with its unit. A text that
    // is found, such as "three", replaces the unit too.
    blankText.AddDisplayText(2, "");
    blankText.AddDisplayText(2, "two"); // never found: the first pair for 2 decides
    blankText.AddDisplayText(3, "three");

    // Integer and switch texts drop the fraction instead of rounding: 2.9 shows as 2, -0.7 as 0,
    // and a switch at 0.7 reads "off".
    const struct {
        IParameter* param;
        double value;
        const char* text;
        const char* unit;
    } cases[] = {
        {&toggle, 1.0, "on", ""},       {&toggle, 0.7, "off", ""},   {&gain, 1.5, "1.50", "dB"},
        {&gain, -0.004, "-0.00", "dB"}, {&mode, 2.9, "2", "st"},     {&mode, -0.7, "0", "st"},
        {&negated, 3.5, "-3.5", "dB"},  {&blankText, 2.0, "2", "x"}, {&blankText, 3.0, "three", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValueText(*c.param, c.value), c.text) << c.param->Name() << " " << c.value;
    }
    EXPECT_EQ(ValueText(gain, 1e300).size(), kParamTextSize - 1); // cut to the field, never past it
    // The unit text follows the current value.
    for (const auto& c : cases) {
        // SetValue would clamp a value outside the range, and the unit text would then belong to
        // another value than the row's.
        if (c.value >= c.param->Minimum() && c.value <= c.param->Maximum()) {
            c.param->SetValue(c.value);
            EXPECT_STREQ(c.param->GetUnitText(), c.unit) << c.param->Name() << " " << c.value;
            char text[kParamTextSize];
            c.param->GetValueText(text);
            // Compares with the stored value, not the row's, since storing may have changed it.
            EXPECT_EQ(std::string(text), ValueText(*c.param, c.param->Value()));
        }
    }
}

TEST(ParameterTest, ValueTextsReadBackToTheAppliedValue) {
    IParameter toggle;
    toggle.DefineBool("Bypass", false);
    IParameter gain;
    gain.DefineDouble("In Gain", 0.0, -24.0, 24.0, 0.01, "dB");
    IParameter mode;
    mode.DefineInt("Mode", 0, 0, 3);
    IParameter negated;
    negated.DefineDouble("Neg", 0.0, -24.0, 24.0, 0.5, "dB");
    negated.SetNegateDisplay(true);
    // Parsing goes to the nearest step, unlike formatting: 2.6 is read as 3, and 0.7 turns a
    // switch on. Case and outer spaces do not matter, a unit is accepted only if it is the
    // parameter's own, and 99 is clamped to 24. With a negated display, "-3.5" stands for 3.5.
    const struct {
        const IParameter* param;
        const char* text;
        bool read;
        double plain;
    } cases[] = {
        {&toggle, "on", true, 1.0},  {&toggle, " OFF ", true, 0.0}, {&toggle, "1", true, 1.0},
        {&toggle, "0.7", true, 1.0}, {&gain, "12", true, 12.0},     {&gain, "-3.5 dB", true, -3.5},
        {&gain, "+2dB", true, 2.0},  {&gain, "99", true, 24.0},     {&gain, "3 Hz", false, 0.0},
        {&gain, "loud", false, 0.0}, {&gain, "", false, 0.0},       {&gain, "nan", false, 0.0},
        {&mode, "2.6", true, 3.0},   {&mode, "-1", true, 0.0},      {&negated, "-3.5", true, 3.5},
    };
    for (const auto& c : cases) {
        // Refused rows expect 0.0 as well, so a half-read number, such as the 3 of "3 Hz", must
        // not end up here.
        double plain = 0.0;
        EXPECT_EQ(c.param->ParseValueText(c.text, plain), c.read) << c.param->Name() << " '" << c.text << "'";
        EXPECT_EQ(plain, c.plain) << c.param->Name() << " '" << c.text << "'";
    }
}

TEST(ParameterTest, DegenerateDefinitionsStayFinite) {
    IParameter noStep; // rounded kind with a step of 0: no rounding at all
    noStep.DefineInt("p", 0, 0, 1);
    noStep.DefineDouble("p", 0.0, 0.0, 10.0, 0.0);
    noStep.SetFromNormalized(0.33);
    EXPECT_NEAR(noStep.Value(), 3.3, 1e-12);

    IParameter flat; // zero-width range
    flat.DefineDouble("f", 5.0, 5.0, 5.0, 0.0);
    // A range without width leaves nothing to divide by, so values normalise to 0, and 0.7 leads
    // back to the single value 5.0.
    EXPECT_EQ(flat.NormalizeValue(5.0), 0.0);
    EXPECT_EQ(flat.NormalizeValue(7.0), 0.0);
    EXPECT_EQ(flat.DenormalizeValue(0.7), 5.0);
    flat.SetFromNormalized(0.7);
    EXPECT_EQ(flat.Value(), 5.0);

    IParameter reversed; // maximum below minimum with a negative step: the range closes at the minimum
    reversed.DefineDouble("r", 10.0, 10.0, 2.0, -1.0);
    EXPECT_EQ(reversed.Maximum(), 10.0);
    reversed.SetValue(4.0);
    EXPECT_EQ(reversed.Value(), 10.0);
    reversed.SetFromNormalized(0.5);
    EXPECT_EQ(reversed.Value(), 10.0);

    IParameter bad;
    // The non-finite arguments must be replaced by finite ones. The shape of -2 is not taken and
    // stays at 1, as it does after the NaN shape below.
    bad.DefineDouble("b", kNaN, kNaN, kInf, kNaN, "", -2.0);
    EXPECT_TRUE(std::isfinite(bad.Value()));
    EXPECT_TRUE(std::isfinite(bad.Maximum()));
    EXPECT_EQ(bad.Shape(), 1.0);
    bad.SetShapeExponent(kNaN);
    EXPECT_EQ(bad.Shape(), 1.0);
    EXPECT_TRUE(std::isfinite(bad.DenormalizeValue(kNaN)));
}

TEST(ParameterTest, NonFiniteValuesNeverReachTheParameter) {
    IParameter gain;
    // A default of 3.0 differs from both bounds and from the 10.0 stored next, so each result
    // shows which rule produced it.
    gain.DefineDouble("In Gain", 3.0, -24.0, 24.0, 0.01, "dB");
    gain.SetValue(10.0);
    gain.SetFromNormalized(kNaN); // ignored
    EXPECT_EQ(gain.Value(), 10.0);
    // Infinities give the default 3.0, just as NaN does, and are not clamped to the nearer bound;
    // finite values such as 100 are.
    const struct {
        double in, out;
    } cases[] = {{kNaN, 3.0}, {kInf, 3.0}, {-kInf, 3.0}, {100.0, 24.0}, {-100.0, -24.0}, {1.25, 1.25}};
    for (const auto& c : cases) {
        gain.SetValue(c.in);
        EXPECT_EQ(gain.Value(), c.out) << c.in;
    }
    EXPECT_EQ(gain.NormalizeValue(kNaN), 0.0);
}

} // namespace
} // namespace cindermill
