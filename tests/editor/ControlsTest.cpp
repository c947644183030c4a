// The standard controls and the value prompts.
#include "editor/IBitmapControl.h"
#include "editor/ITextControl.h"
#include "editor/IURLControl.h"
#include "tests/editor/EditorBench.h"

#include <cmath>
#include <gtest/gtest.h>

namespace cindermill::test {
namespace {

// The default is not set explicitly anywhere here: the first SetValueFromParameter supplies it,
// and the double-click then has 0.25 to go back to.
TEST(ControlTest, TheFirstValueFromThePluginBecomesTheDefault) {
    EditorBench bench;
    auto* probe = bench.Add<ProbeControl>(IRectangle{0, 0, 10, 10}, kOutGain);
    probe->SetValueFromParameter(0.25);
    EXPECT_DOUBLE_EQ(probe->Value(), 0.25);
    EXPECT_DOUBLE_EQ(probe->DefaultValue(), 0.25);
    probe->SetValueFromParameter(0.25);
    EXPECT_TRUE(bench.effect.reported.empty()) << "values from the plug-in are never sent back";

    // SetValue does not report to the host by itself, so the single report expected below belongs
    // to the double-click.
    probe->SetValue(0.9);
    probe->OnMouseDoubleClick(0, 0, Left());
    EXPECT_DOUBLE_EQ(probe->Value(), 0.25);
    ASSERT_EQ(bench.effect.reported.size(), 1u);
    EXPECT_DOUBLE_EQ(bench.effect.reported[0].normalized, 0.25);
}

TEST(ControlTest, TheWheelStepsFinerWithAModifierAndClamps) {
    EditorBench bench;
    auto* probe = bench.Add<ProbeControl>(IRectangle{0, 0, 10, 10}, kOutGain);
    probe->SetValue(0.5);
    IMouseKeys shift;
    shift.shift = true;
    // One notch is worth 0.01 of the range, or a tenth of that with shift.
    probe->OnMouseWheel(0, 0, shift, 1);
    EXPECT_NEAR(probe->Value(), 0.501, 1e-12);
    probe->OnMouseWheel(0, 0, {}, 1);
    EXPECT_NEAR(probe->Value(), 0.511, 1e-12);
    // A hundred notches from 0.511 would reach 1.511, so both the control and the reported value
    // must stop at 1.0.
    probe->OnMouseWheel(0, 0, {}, 100);
    EXPECT_DOUBLE_EQ(probe->Value(), 1.0);
    EXPECT_DOUBLE_EQ(bench.effect.reported.back().normalized, 1.0);
}

// On a stepped parameter the wheel's notches add up to a step while the control holds the core's value;
// a value from the plug-in side in between starts the count again from that value.
TEST(ControlTest, WheelNotchesFinerThanTheStepAddUpUntilTheCoreMovesElsewhere) {
    EditorBench bench;
    auto* probe = bench.Add<ProbeControl>(IRectangle{0, 0, 10, 10}, kPresetSat);
    bench.Attach();
    bench.graphics->RunTimerTick();
    const IParameter& mode = *bench.effect.GetParam(kPresetSat);
    struct Case {
        int notches; // each 0.01 of the range; a whole value is 1/3, so 17 notches round to 1
        int expected;
    };
    // The cases run in order on one control, so the notches accumulate: 16, 17, 50, 100 and back
    // to 17. Times 0.01 and 3 that is 0.48, 0.51, 1.5, 3 and 0.51, which round to the expected
    // values.
    const Case cases[] = {{16, 0}, {1, 1}, {33, 2}, {50, 3}, {-83, 1}};
    for (const Case& c : cases) {
        for (int i = 0; i < std::abs(c.notches); ++i) {
            probe->OnMouseWheel(0, 0, {}, c.notches > 0 ? 1 : -1);
            // After each notch the control must show exactly the core's stepped value, so the
            // fraction not yet used has to be remembered apart from Value().
            ASSERT_EQ(probe->Value(), mode.GetNormalizedValue()) << c.notches << " notches, notch " << i;
        }
        EXPECT_EQ(mode.IntValue(), c.expected) << c.notches << " notches";
    }
    // The host moves the parameter (to 2): the next notch moves from there and leaves it at 2.
    bench.effect.ChangeParameter(kPresetSat, 2.0 / 3.0, IChangeOrigin::kHostAutomation);
    // A change from the host reaches the control only on a timer tick, so the tick must come
    // before the comparison.
    bench.graphics->RunTimerTick();
    EXPECT_EQ(probe->Value(), mode.GetNormalizedValue());
    // One notch down from 2/3 is about 0.657, or 1.97 steps, which rounds back to 2. Had the old
    // count of 17 notches survived, the result would be 16 notches and the value 0.
    probe->OnMouseWheel(0, 0, {}, -1);
    EXPECT_EQ(mode.IntValue(), 2);
    EXPECT_EQ(probe->Value(), mode.GetNormalizedValue());

    // Without a parameter the control keeps its own value, unstepped.
    auto* loose = bench.Add<ProbeControl>(IRectangle{20, 0, 30, 10});
    loose->SetValue(0.5);
    loose->OnMouseWheel(0, 0, {}, 1);
    EXPECT_NEAR(loose->Value(), 0.51, 1e-12);
}

// Frames are spread evenly over 0 to 1, so a step is 1 / (frames - 1): a whole swing for two
// frames, a third for four.
TEST(SwitchTest, EachPressStepsToTheNextFrameAndWrapsAfterTheLast) {
    struct Case {
        int frames;
        double from;
        double to;
    };
    const Case cases[] = {
        {2, 0.0, 1.0}, {2, 1.0, 0.0}, {4, 1.0 / 3.0, 2.0 / 3.0}, {4, 2.0 / 3.0, 1.0}, {4, 1.0, 0.0}};
    for (const Case& c : cases) {
        EditorBench bench;
        TestStrip strip(2, 2, std::vector<uint32_t>(static_cast<std::size_t>(c.frames), 0xFFFFFFFFu));
        auto* control = bench.Add<ISwitchControl>(0, 0, kPresetSat, strip.strip);
        control->SetValue(c.from);
        // The press goes straight to the control, so these cases need no attached editor. The
        // double-click part below goes through the graphics context and does.
        control->OnMouseDown(0, 0, Left());
        EXPECT_NEAR(control->Value(), c.to, 1e-12) << c.frames << " frames from " << c.from;
    }

    // A double-click arrives as a press, then the double-click: two steps.
    EditorBench bench;
    TestStrip strip(2, 2, {1u, 2u, 3u, 4u});
    auto* control = bench.Add<ISwitchControl>(0, 0, kPresetSat, strip.strip);
    bench.Attach();
    bench.graphics->OnMouseDown(1, 1, Left());
    bench.graphics->OnMouseUp(1, 1, Left());
    // The press has already moved the value from 0 to 1/3; this call must count as a second press
    // and take it to 2/3.
    bench.graphics->OnMouseDoubleClick(1, 1, Left());
    EXPECT_NEAR(control->Value(), 2.0 / 3.0, 1e-12);
    EXPECT_EQ(bench.effect.GetParam(kPresetSat)->IntValue(), 2);
}

TEST(TextControlTest, OnlyAChangedTextMarksTheLineDirty) {
    EditorBench bench;
    ITextStyle style;
    auto* line = bench.Add<ITextControl>(IRectangle{0, 0, 100, 16}, style);
    bench.Attach();
    bench.graphics->RunTimerTick();
    EXPECT_FALSE(line->IsDirty());
    // Opaque black is the untouched background, so any other pixel would mean that the empty line
    // had drawn something.
    for (const uint32_t pixel : bench.graphics->GetDrawBitmap().Pixels()) {
        ASSERT_EQ(pixel, 0xFF000000u) << "an empty line draws nothing";
    }

    line->SetTextFromPlugin("Preset Saved");
    EXPECT_TRUE(line->IsDirty());
    // This tick draws the line and clears its dirty mark. Without it the mark left by the first
    // text would hide whether the repeated text sets it again.
    bench.graphics->RunTimerTick();
    line->SetTextFromPlugin("Preset Saved");
    EXPECT_FALSE(line->IsDirty());
    EXPECT_EQ(line->GetLastText(), "Preset Saved");
}

TEST(URLControlTest, APressOpensTheAddressAndAnEmptyOneDoesNothing) {
    EditorBench bench;
    bench.Add<IURLControl>(IRectangle{0, 0, 50, 20}, "https://marrowline.example/cindermill");
    bench.Add<IURLControl>(IRectangle{100, 0, 150, 20}, "");
    bench.Attach();
    bench.graphics->OnMouseDown(10, 10, Left());
    bench.graphics->OnMouseDown(110, 10, Left());
    // The whole list is compared, so the press on the second control must not add even an empty
    // entry.
    EXPECT_EQ(bench.graphics->WebAddresses(),
              std::vector<std::string>{"https://marrowline.example/cindermill"});
}

TEST(PromptTest, ListParametersGetAMenuAndOthersATextField) {
    EditorBench bench;
    auto* bypass = bench.Add<ProbeControl>(IRectangle{10, 10, 28, 28}, kBypass);
    auto* gain = bench.Add<ProbeControl>(IRectangle{100, 60, 164, 124}, kInGain);
    bypass->SetPromptDisabled(false);
    gain->SetPromptDisabled(false);
    // Both values are set before the editor is attached, and each differs from what its prompt
    // will later apply, so the changes can be seen.
    bench.effect.GetParam(kInGain)->SetValue(-6.04);
    bench.effect.GetParam(kBypass)->SetValue(1.0);
    bench.Attach();

    // "Bypass" has display texts: a menu over the control, its current text checked; the choice applies.
    bench.graphics->SetMenuAnswer(0);
    bypass->PromptForValue();
    ASSERT_EQ(bench.graphics->Menus().size(), 1u);
    const auto& menu = bench.graphics->Menus()[0];
    EXPECT_EQ(menu.rect, bypass->Rect());
    EXPECT_EQ(menu.labels, (std::vector<std::string>{"off", "on"}));
    // The marks are recorded as the menu opens, so "on" is still checked here although the answer
    // has already turned the parameter off.
    EXPECT_EQ(menu.checked, (std::vector<bool>{false, true}));
    EXPECT_DOUBLE_EQ(bench.effect.GetParam(kBypass)->Value(), 0.0);
    // A dismissed menu leaves the value alone.
    bypass->PromptForValue();
    EXPECT_DOUBLE_EQ(bench.effect.GetParam(kBypass)->Value(), 0.0);

    // "In Gain" is continuous: a text field of 30 x 16 centred on the control, with the value's text.
    gain->PromptForValue();
    ASSERT_EQ(bench.graphics->TextEntries().size(), 1u);
    const auto& entry = bench.graphics->TextEntries()[0];
    // The control spans 100 to 164 by 60 to 124, so its centre is (132, 92); half of 30 x 16 on
    // either side gives these edges.
    EXPECT_EQ(entry.rect, (IRectangle{117, 84, 147, 100}));
    EXPECT_EQ(entry.initialText, "-6.04");
    EXPECT_EQ(entry.parameter, bench.effect.GetParam(kInGain));
    // Letters cannot be typed; "+3" applies 3 dB, reported to the host inside a gesture of its own.
    bench.effect.gestures.clear();
    // The menu choice above also changed a parameter, so the records are emptied to count only
    // what the text entry causes.
    bench.effect.reported.clear();
    bench.graphics->TypeIntoTextEntry("+3xy");
    EXPECT_DOUBLE_EQ(bench.effect.GetParam(kInGain)->Value(), 3.0);
    EXPECT_FALSE(bench.graphics->HasOpenTextEntry());
    EXPECT_EQ(bench.effect.gestures, std::vector<int>{kInGain});
    EXPECT_EQ(bench.effect.reported.size(), 1u);
    EXPECT_TRUE(bench.effect.openGestures.empty());
}

TEST(PromptTest, TypedTextIsReadByTheParameterKind) {
    struct Case {
        int param;
        const char* typed;
        double plain; // NAN: the value before is kept and the host hears nothing
    };
    const double kept = std::nan("");
    const Case cases[] = {
        {kOutGain, "-12.5", -12.5},  {kInGain, "3,5", 3.5}, // a decimal comma is a decimal point
        {kInGain, " -0,25 ", -0.25}, {kOutGain, ",5", 0.5},
        {kOutGain, "99", 24.0}, // clamped
        {kOutGain, "abc", kept},     {kOutGain, "", kept},
        {kOutGain, "-", kept},       {kOutGain, "1,2,3", kept}, // not read as 1.23 or 123
        {kOutGain, "1.5.", kept},    {kOutGain, "3 dB", kept},
        {kOutGain, "inf", kept},     {kPresetSat, "2", 2.0},
        {kBypass, "on", 1.0},        {kBypass, "yes", kept}, // no display text matches
    };
    for (const Case& c : cases) {
        EditorBench bench;
        auto* control = bench.Add<ProbeControl>(IRectangle{0, 0, 10, 10}, c.param);
        IParameter* param = bench.effect.GetParam(c.param);
        param->SetValue(param->Minimum() + 1.0);
        const double before = param->Value();
        bench.Attach();
        bench.effect.gestures.clear();
        bench.effect.reported.clear();
        IGraphics::ApplyTextEntry(*control, param, c.typed);
        if (std::isnan(c.plain)) {
            EXPECT_EQ(param->Value(), before) << c.typed;
            EXPECT_TRUE(bench.effect.gestures.empty()) << c.typed;
            EXPECT_TRUE(bench.effect.reported.empty()) << c.typed;
        } else {
            EXPECT_DOUBLE_EQ(param->Value(), c.plain) << c.typed;
        }
    }
    EXPECT_TRUE(IGraphics::IsTextEntryCharAllowed(nullptr, 'x'));
}

TEST(PromptTest, MenuItemsAreNumberedByPositionIncludingSeparators) {
    IChoiceMenu menu;
    menu.prefix = kPrefixTwoDigits;
    menu.AddItem("A");
    // The separator takes position 1, so "C" is at index 2 and is numbered 03 rather than 02.
    menu.AddItem("", kItemSeparator);
    menu.AddItem("C");
    EXPECT_EQ(menu.ItemLabel(0), "01: A");
    EXPECT_EQ(menu.ItemLabel(2), "03: C");
    // The prefix is applied when a label is read, not when the item is added, so changing it here
    // renumbers the existing items.
    menu.prefix = kPrefixThreeDigits;
    EXPECT_EQ(menu.ItemLabel(2), "003: C");
    menu.prefix = kPrefixNone;
    EXPECT_EQ(menu.ItemLabel(2), "C");
    // An index past the last item yields an empty label instead of failing.
    EXPECT_EQ(menu.ItemLabel(3), "");
}

} // namespace
} // namespace cindermill::test
