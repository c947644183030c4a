// The preset button: writing preset text beside the module, loading it from the clipboard, and its
// reports.
#include "editor/IPresetSaveButtonControl.h"
#include "editor/ITextControl.h"
#include "tests/editor/EditorBench.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace cindermill::test {
namespace {

// Drives the preset button with mouse presses and checks the file it writes, the clipboard text it
// loads and the message it leaves in the text line. A left press saves to a folder made for the
// bench, and a right press turns the clipboard into parameter edits that the effect and the host
// both hear of. The bench discards what its opening ticks recorded, so the lists hold only what a
// test caused. The line below is the exact text expected when the parameters stand at their
// defaults.
constexpr const char* kDefaultsLine =
    "  MakePresetFromNamedParams(\"preset\",5,  kInGain, 0.000000,  kOutGain, "
    "0.000000,  kSaturation, 0.000000,  kBypass, false,  kPresetSat, 0);\n";

struct PresetBench : EditorBench {
    PresetBench() {
        // The process id and the bench's own address keep test processes and benches that run at
        // the same time out of each other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("cindermill-preset-" + std::to_string(::getpid()) + "-" +
                  std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(folder);
        graphics->SetModuleFolder(folder.string() + "/");
        // The line has to exist before the button, which is handed a reference to it and writes
        // its reports there.
        line = Add<ITextControl>(IRectangle{32, 184, 250, 199}, ITextStyle{});
        button = Add<IPresetSaveButtonControl>(
            IRectangle{5, 184, 20, 199}, IArgb{0, 0, 0, 0}, *line, IRectangle{32, 184, 250, 199},
            std::span<const std::string_view>(kEnumNames), "preset", &loading);
        gain = Add<ProbeControl>(IRectangle{28, 68, 92, 150}, kInGain);
        Attach();
        graphics->RunTimerTick();
        graphics->RunTimerTick();
        effect.reported.clear();
        effect.changed.clear();
    }
    ~PresetBench() {
        // The overload with an error code does not throw on a failed removal; an exception leaving
        // a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Presses inside the button without running a tick, so a test can read the message before a
    // draw counts against its time.
    void Press(const IMouseKeys& keys) {
        graphics->OnMouseDown(10, 190, keys);
        graphics->OnMouseUp(10, 190, keys);
    }
    // A file that cannot be opened gives an empty string, so a save that wrote nothing fails the
    // comparison.
    [[nodiscard]] std::string File() const {
        std::ifstream in(folder / "Cindermill_Preset.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
    ITextControl* line = nullptr;
    IPresetSaveButtonControl* button = nullptr;
    ProbeControl* gain = nullptr;
    bool loading = false;
};

TEST(PresetButtonTest, ALeftClickWritesTheSettingsBesideTheModule) {
    PresetBench bench;
    bench.Press(Left());
    EXPECT_EQ(bench.File(), kDefaultsLine);
    EXPECT_EQ(bench.line->Text(), "Preset Saved");

    // Sets the parameter directly, so the second file differs from the first and an old file left
    // in place would show.
    bench.effect.GetParam(kBypass)->SetValue(1.0);
    bench.Press(Left());
    const std::string second = bench.File();
    EXPECT_NE(second.find("kBypass, true"), std::string::npos) << "the second click overwrites";
    // One line break means the old text was replaced; appending would give two.
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 1);

    // This folder is never created, so the file cannot be opened; the empty last part gives the
    // path its closing separator.
    bench.graphics->SetModuleFolder((bench.folder / "missing" / "").string());
    bench.Press(Left());
    EXPECT_EQ(bench.line->Text(), "Error Saving");
    // An unknown module folder is an error too, not a file in the host's working folder.
    bench.graphics->SetModuleFolder("");
    // Clears the message of the failed save above, so the next one must come from this press.
    bench.line->SetTextFromPlugin("");
    bench.Press(Left());
    EXPECT_EQ(bench.line->Text(), "Error Saving");
    EXPECT_FALSE(std::filesystem::exists("Cindermill_Preset.txt"));
}

TEST(PresetButtonTest, ARightClickLoadsTheClipboardAsUserEdits) {
    PresetBench bench;
    // Saves the defaults first, and that file becomes the clipboard text further down.
    bench.Press(Left());
    bench.effect.ChangeParameter(kInGain, -6.0, IChangeOrigin::kState);
    bench.effect.ChangeParameter(kPresetSat, 3.0, IChangeOrigin::kState);
    // Forgets the two changes made above, leaving only those of the load.
    bench.effect.changed.clear();
    bench.graphics->SetClipboardText(bench.File());

    bench.Press(Right());
    EXPECT_EQ(bench.line->Text(), "Preset Loaded");
    EXPECT_DOUBLE_EQ(bench.effect.GetParam(kInGain)->Value(), 0.0);
    EXPECT_DOUBLE_EQ(bench.effect.GetParam(kPresetSat)->Value(), 0.0);
    EXPECT_FALSE(bench.loading);
    // The effect follows, and the host hears a whole edit of each changed value.
    EXPECT_EQ(bench.effect.changed, (std::vector<int>{kInGain, kPresetSat}));
    // Only two parameters are listed, because the other three already held the values in the text.
    EXPECT_EQ(bench.effect.gestures, (std::vector<int>{kInGain, kPresetSat}));
    EXPECT_EQ(bench.effect.presetsRestored, 1);
    // The controls follow on the next tick.
    bench.gain->SetValue(0.1);
    bench.graphics->RunTimerTick();
    // 0 lies in the middle of this parameter's range, so the tick replaces the 0.1 put in above
    // with 0.5.
    EXPECT_DOUBLE_EQ(bench.gain->Value(), 0.5);
}

TEST(PresetButtonTest, ShortTextsAndTextsNamingNothingAreIgnored) {
    struct Case {
        std::string clipboard;
        bool loads;
    };
    // These are 10 characters; 31 or 32 spaces bring them to either side of the limit, so only the
    // length decides the first two cases.
    const std::string named = "kInGain, 3";
    const Case cases[] = {
        {named + std::string(41 - named.size(), ' '), false}, // 41 characters
        {named + std::string(42 - named.size(), ' '), true},  // 42 characters
        {std::string(60, 'x') + ", 3, kNothing, 4", false},   // long enough but naming no parameter
    };
    for (const Case& c : cases) {
        // A new bench for each case starts the message, the value and the restore count afresh.
        PresetBench bench;
        bench.graphics->SetClipboardText(c.clipboard);
        bench.Press(Right());
        EXPECT_EQ(bench.line->Text(), c.loads ? "Preset Loaded" : "") << c.clipboard.size();
        EXPECT_DOUBLE_EQ(bench.effect.GetParam(kInGain)->Value(), c.loads ? 3.0 : 0.0);
        EXPECT_EQ(bench.effect.presetsRestored, c.loads ? 1 : 0);
    }
    PresetBench bench;
    bench.graphics->ClearClipboard();
    bench.Press(Right());
    EXPECT_EQ(bench.line->Text(), "");
}

TEST(PresetButtonTest, EveryReportStaysTheFullTimeAndThenClears) {
    PresetBench bench;
    // Let the counter run close to its wrap, then report: the report must not vanish at once.
    while (bench.button->DrawCounter() != IPresetSaveButtonControl::kReportDraws - 1) {
        // Each tick draws the button once, and that moves the counter on by one.
        bench.graphics->RunTimerTick();
    }
    // The counter is now one draw short of its limit, so the message can last the full time only
    // if the press starts the count again.
    bench.Press(Left());
    for (int tick = 0; tick < IPresetSaveButtonControl::kReportDraws; ++tick) {
        bench.graphics->RunTimerTick();
        ASSERT_EQ(bench.line->Text(), "Preset Saved") << "tick " << tick;
    }
    // One draw beyond the full time clears the line and returns the counter to 0.
    bench.graphics->RunTimerTick();
    EXPECT_EQ(bench.line->Text(), "");
    EXPECT_EQ(bench.button->DrawCounter(), 0);
    // The button is always dirty, so it is drawn at every tick while the window is open.
    EXPECT_TRUE(bench.button->IsDirty());
}

} // namespace
} // namespace cindermill::test
