// The rules above the window seam that every window layer shares: the key table, the double-click rule
// and the text field's editing.
#include "editor/ITextEntry.h"
#include "editor/ITextEntryField.h"
#include "editor/IWindowClient.h"
#include "tests/editor/EditorBench.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace cindermill::test {
namespace {

TEST(WindowSeamTest, TheKeyTableGivesSpaceTheArrowsTheDigitsAndTheLetters) {
    struct Case {
        IEditKey edit;
        char base;
        int code;
    };
    // Arrows are recognised by their edit key, while space, digits and letters go by the base
    // character. Digits follow one another, so '9' is kKeyDigit0 + 9. Return, Escape, Home, an
    // empty input and a character outside the table all give -1.
    const Case cases[] = {
        {IEditKey::kNone, ' ', kKeySpace},
        {IEditKey::kUp, 0, kKeyUp},
        {IEditKey::kDown, 0, kKeyDown},
        {IEditKey::kLeft, 0, kKeyLeft},
        {IEditKey::kRight, 0, kKeyRight},
        {IEditKey::kNone, '0', kKeyDigit0},
        {IEditKey::kNone, '9', kKeyDigit0 + 9},
        {IEditKey::kNone, 'a', kKeyLetterA},
        {IEditKey::kNone, 'z', kKeyLetterZ},
        {IEditKey::kReturn, 0, -1},
        {IEditKey::kEscape, 0, -1},
        {IEditKey::kHome, 0, -1},
        {IEditKey::kNone, 0, -1},
        {IEditKey::kNone, '-', -1},
    };
    for (const Case& c : cases) {
        IKeyInput key;
        key.edit = c.edit;
        key.base = c.base;
        EXPECT_EQ(EditorKeyCode(key), c.code) << static_cast<int>(c.edit) << " '" << c.base << "'";
    }
}

TEST(WindowSeamTest, ASecondLeftPressCloseInTimeAndPlaceIsADoubleClick) {
    struct Press {
        unsigned long time;
        int x;
        int y;
        bool otherButtonBefore;
        bool isDouble;
    };
    // The presses are one sequence on one rule, so each outcome depends on the press before it.
    // The second lies exactly on both limits and still counts, which makes them inclusive. The
    // fifth comes kTimeMs + 1 after the fourth, just past the limit. The sixth follows the fifth
    // by 99 ms at the same place, so only the reset keeps it from being a double click.
    const Press presses[] = {
        {1000, 50, 50, false, false},
        {1000 + IDoubleClickRule::kTimeMs, 50 + IDoubleClickRule::kDistance, 50, false, true},
        {1500, 50, 50, false, false},                                   // a third press starts over
        {1600, 50, 50 + IDoubleClickRule::kDistance + 1, false, false}, // too far: a first press again
        {1601 + IDoubleClickRule::kTimeMs, 50, 53, false, false},       // too late
        {1700 + IDoubleClickRule::kTimeMs, 50, 53, true, false},        // another button came between
    };
    IDoubleClickRule rule;
    for (const Press& p : presses) {
        if (p.otherButtonBefore) {
            rule.Reset();
        }
        EXPECT_EQ(rule.OnLeftPress(p.time, p.x, p.y), p.isDouble) << p.time;
    }
}

TEST(TextEntryFieldTest, FollowsTheFieldsEditingRules) {
    // The point is not accepted, yet the initial text "0.50" contains one: the filter applies to
    // what is typed, not to the text the field opens with.
    const auto digits = [](char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+'; };
    struct Case {
        const char* name;
        std::function<void(ITextEntryField&)> edit;
        const char* text;
        std::size_t caret;
    };
    const std::vector<Case> cases = {
        {"typing replaces the selected initial text", [](auto& f) { f.Type("-6"); }, "-6", 2},
        {"filtered characters do not enter", [](auto& f) { f.Type("1a.b2"); }, "12", 2},
        {"nine characters at most", [](auto& f) { f.Type("12345678901"); }, "123456789", 9},
        {"backspace removes the selection, then a character",
         [](auto& f) {
             // The first backspace removes the whole selected "0.50", the second only the 5 of the
             // typed "45".
             f.Backspace();
             f.Type("45");
             f.Backspace();
         },
         "4", 1},
        {"the caret moves and inserts",
         [](auto& f) {
             // Moving without extending drops the selection, so typing inserts instead of
             // replacing. The caret goes from 4 to 3, and the 7 lands between the 5 and the last
             // 0.
             f.MoveEnd(false);
             f.MoveLeft(false);
             f.Type("7");
         },
         "0.570", 4},
        {"a filtered character keeps the selection", [](auto& f) { f.Type("x"); }, "0.50", 4},
        {"shift extends a selection that typing replaces",
         [](auto& f) {
             // From the start, two extending moves select "0.", and the 9 takes the place of just
             // those two characters.
             f.MoveHome(false);
             f.MoveRight(true);
             f.MoveRight(true);
             f.Type("9");
         },
         "950", 1},
        {"delete at the caret",
         [](auto& f) {
             // With the caret after the first 0, delete takes the point to its right and the caret
             // stays at 1.
             f.PlaceCaret(1);
             f.Delete();
         },
         "050", 1},
    };
    for (const Case& c : cases) {
        // Every case gets a fresh field whose text is fully selected with the caret at its end;
        // the expected texts and carets all start from there.
        ITextEntryField field("0.50", 9, digits);
        EXPECT_TRUE(field.HasSelection()) << c.name;
        c.edit(field);
        EXPECT_EQ(field.Text(), c.text) << c.name;
        EXPECT_EQ(field.Caret(), c.caret) << c.name;
    }
    // A null filter lets every character through, here letters, a space and a point.
    ITextEntryField anything("", 9, nullptr);
    anything.Type("a b.");
    EXPECT_EQ(anything.Text(), "a b.");
}

IKeyInput Key(IEditKey edit, const char* text = "") {
    IKeyInput key;
    key.edit = edit;
    // At most seven characters are copied and no terminator is written here, so the end of the
    // text rests on how a new IKeyInput starts out.
    for (int i = 0; text[i] != '\0' && i < 7; ++i) {
        key.text[i] = text[i];
    }
    return key;
}

// What the keys and presses of an open field do, for every window layer: Return and a press elsewhere
// apply on the next tick (as a gesture of its own), Escape cancels, a press inside moves the caret.
TEST(WindowSeamTest, TheTextFieldAppliesOrCancelsAsItsKeysAndPressesSay) {
    struct Case {
        const char* name;
        std::function<void(ITextEntry&)> input;
        ITextEntry::Step step;
    };
    const IRectangle rect{360, 134, 420, 150};
    const std::vector<Case> cases = {
        {"Return applies", [](ITextEntry& e) { e.OnKey(Key(IEditKey::kReturn)); }, ITextEntry::Step::kApply},
        {"Escape cancels", [](ITextEntry& e) { e.OnKey(Key(IEditKey::kEscape)); }, ITextEntry::Step::kCancel},
        {"a press elsewhere applies", [](ITextEntry& e) { e.OnPress(10, 10); }, ITextEntry::Step::kApply},
        {"a press inside moves the caret",
         [rect](ITextEntry& e) { EXPECT_TRUE(e.OnPress(rect.left + 1, rect.top)); }, ITextEntry::Step::kNone},
        {"the arrows up and down do nothing", [](ITextEntry& e) { e.OnKey(Key(IEditKey::kUp)); },
         ITextEntry::Step::kNone},
        {"losing the focus cancels", [](ITextEntry& e) { e.Cancel(); }, ITextEntry::Step::kCancel},
    };
    // A new bench for each case keeps the recorded gestures and reports of one case out of the
    // next.
    for (const Case& c : cases) {
        EditorBench bench;
        auto* control = bench.Add<ProbeControl>(rect, kOutGain);
        bench.Attach();
        const double before = bench.effect.GetParam(kOutGain)->Value();
        ITextEntry entry(*control, control->TextStyle(), rect, "0.0", bench.effect.GetParam(kOutGain));
        // Typing comes first so that the field holds something other than its opening text.
        // Without it, applying and cancelling could not be told apart by the parameter's value.
        EXPECT_TRUE(entry.OnKey(Key(IEditKey::kNone, "-6"))) << c.name;
        EXPECT_EQ(entry.Field().Text(), "-6") << c.name;
        c.input(entry);
        // The input only notes what is to happen; the parameter changes when RunStep carries it
        // out. The pending step therefore has to be read before that call.
        EXPECT_EQ(entry.PendingStep(), c.step) << c.name;
        entry.RunStep();
        if (c.step == ITextEntry::Step::kApply) {
            EXPECT_EQ(bench.effect.GetParam(kOutGain)->Value(), -6.0) << c.name;
            // Applying opens exactly one gesture for the parameter, and the empty list of open
            // gestures shows that it was closed again.
            EXPECT_EQ(bench.effect.gestures, std::vector<int>{kOutGain}) << c.name;
            EXPECT_TRUE(bench.effect.openGestures.empty()) << c.name;
        } else {
            // This covers cancelling and also the inputs that leave the field open. In both cases
            // the value stays and nothing is reported, although "-6" has been typed.
            EXPECT_EQ(bench.effect.GetParam(kOutGain)->Value(), before) << c.name;
            EXPECT_TRUE(bench.effect.reported.empty()) << c.name;
        }
    }
}

} // namespace
} // namespace cindermill::test
