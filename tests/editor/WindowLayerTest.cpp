// What every window layer shares above the seam, on a pretend layer that only records what it is asked
// to do: a new layout size (the window in pixels at the editor's scale, the host asked for the same, the
// window's input ended), the file dialog's start and answer, and the web address's question, opening and
// failure message.
#include "editor/IGraphicsWindowed.h"
#include "tests/editor/EditorBench.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cindermill::test {
namespace {

// The test effect, recording the sizes the editor asks the host for.
class SizingEffect : public EditorTestEffect {
public:
    // Records the request and resizes nothing, so a test can tell what the host was asked from
    // what the window did.
    void ResizeEditor(int width, int height) override { asked.emplace_back(width, height); }
    std::vector<std::pair<int, int>> asked;
};

// A window layer without a window system: its window is a size, and its dialogs answer from a script.
class RecordingLayer : public IGraphicsWindowed {
public:
    using IGraphicsWindowed::IChosenFile;
    using IGraphicsWindowed::IGraphicsWindowed;

    // The script and the records.
    std::optional<IChosenFile> fileAnswer;
    // Holds its own copies of the strings, as the extensions arrive as a view that need not
    // outlive the call.
    struct FileDialog {
        bool saving;
        std::string startFolder;
        std::string fileName;
        std::string extensions;
    };
    std::vector<FileDialog> fileDialogs;
    // Returned by every message box, the question and the failure message alike.
    int messageAnswer = 0;
    std::vector<std::string> messages; // text, then the button bits
    bool launchWorks = true;
    std::vector<std::string> launched;
    std::vector<std::pair<int, int>> resizes;
    // The union of all areas presented since a test last reset it.
    IRectangle presented;

    // Caption, text and button bits go into one string, such as "Marrowline: Open it? [4]", so
    // that a single comparison covers all three and the list keeps the order of the boxes.
    int ShowMessageBox(std::string_view text, std::string_view caption, int type) override {
        messages.push_back(std::string(caption) + ": " + std::string(text) + " [" + std::to_string(type) +
                           "]");
        return messageAnswer;
    }
    IChoiceMenu* ShowChoiceMenu(IChoiceMenu&, const IRectangle&) override { return nullptr; }
    void GetHostFolder(std::string& out) override { out = "/host"; }
    void GetModuleFolder(std::string& out) override { out = "/module"; }
    void GetDesktopFolder(std::string& out) override { out = "/home/user/Desktop"; }
    void GetAppDataFolder(std::string& out) override { out = "/home/user/.local/share"; }
    bool AskForColour(IArgb&, std::string_view) override { return false; }
    // Input ends while the window still counts as open, and only then is it marked closed.
    void CloseEditorWindow() override {
        EndWindowInput();
        mOpen = false;
    }
    // The layer's own address stands in for a window handle: tests need it to be non-null while
    // open, not to be usable as a window.
    void* GetEditorWindow() override { return mOpen ? this : nullptr; }
    std::unique_ptr<raster::Bitmap> LoadPlatformBitmap(int, const char*) override { return nullptr; }
    bool GetClipboardText(std::string&) override { return false; }

    [[nodiscard]] int ShownWidth() const { return mPlace.width; }
    [[nodiscard]] int ShownHeight() const { return mPlace.height; }

protected:
    // Keeps the place it is given, so that ShownWidth and ShownHeight report the size the window
    // was created with until ResizeWindow changes it.
    bool CreateWindowIn(void*, const IWindowPlace& place) override {
        mPlace = place;
        mOpen = true;
        return true;
    }
    [[nodiscard]] IWindowPlace GetWindowPlace() const override { return mPlace; }
    [[nodiscard]] bool HasWindow() const override { return mOpen; }
    void PresentArea(const IRectangle& area) override { presented = presented.Union(area); }
    // Returns whether the size really changed. The request is recorded before that check, so even
    // a needless one shows up in resizes.
    bool ResizeWindow(int width, int height) override {
        resizes.emplace_back(width, height);
        if (mPlace.width == width && mPlace.height == height) {
            return false;
        }
        mPlace.width = width;
        mPlace.height = height;
        return true;
    }
    void TakeKeyboardFocus() override {}
    void ReturnKeyboardFocus() override {}
    // An empty fileAnswer plays the user cancelling the dialog.
    std::optional<IChosenFile> ShowFileDialog(bool saving, const std::string& startFolder,
                                              const std::string& fileName,
                                              std::string_view extensions) override {
        fileDialogs.push_back({saving, startFolder, fileName, std::string(extensions)});
        return fileAnswer;
    }
    // The address is recorded before the scripted result is returned, so a failed launch is on the
    // list too.
    bool LaunchWebAddress(const std::string& url) override {
        launched.push_back(url);
        return launchWorks;
    }

private:
    IWindowPlace mPlace;
    bool mOpen = false;
};

// An effect with an attached, open layer that holds one probe control. The effect owns the layer
// through its editor; the pointer here only borrows it.
struct LayerBench {
    explicit LayerBench(double hostScale = 1.0) {
        auto owned = std::make_unique<RecordingLayer>(effect, 460, 204);
        // Taken before the ownership moves to the effect, after which owned is empty.
        layer = owned.get();
        auto probe = std::make_unique<ProbeControl>(effect, IRectangle{100, 50, 140, 90}, kSaturation);
        layer->AddControl(std::move(probe));
        // Set before the window opens, so that the window is created at the scaled size instead of
        // being resized to it.
        layer->SetHostScale(hostScale);
        effect.AttachEditor(std::move(owned));
        // Any non-null address will do as the parent, because CreateWindowIn ignores it.
        int parent = 0;
        layer->OpenEditorWindow(&parent);
    }

    SizingEffect effect;
    RecordingLayer* layer = nullptr;
};

TEST(WindowLayerTest, ANewLayoutSizeIsTheWindowsSizeInPixelsAtTheEditorsScale) {
    struct Case {
        double scale;
        int width, height;          // the new layout size
        int pixelsWide, pixelsHigh; // the window and the host's request
    };
    const Case cases[] = {
        {1.0, 500, 230, 500, 230},
        {1.5, 500, 230, 750, 345},
        {2.0, 500, 230, 1000, 460},
        {3.0, 300, 100, 900, 300},
    };
    for (const Case& c : cases) {
        LayerBench bench(c.scale);
        RecordingLayer& layer = *bench.layer;
        // The window must start at the editor's size, or the checks after the change could pass
        // for the wrong reason.
        ASSERT_EQ(layer.ShownWidth(), layer.WindowWidth()) << c.scale;
        // Forgets what was asked while opening, so that exactly one request can be expected from
        // the change.
        bench.effect.asked.clear();
        // The size is given in logical units: 500 x 230 at 1.5 has to reach both the window and
        // the host as 750 x 345.
        layer.SetEditorSize(c.width, c.height);
        EXPECT_EQ(layer.Width(), c.width) << c.scale;
        EXPECT_EQ(layer.Height(), c.height) << c.scale;
        EXPECT_EQ(layer.ShownWidth(), c.pixelsWide) << c.scale;
        EXPECT_EQ(layer.ShownHeight(), c.pixelsHigh) << c.scale;
        ASSERT_EQ(bench.effect.asked.size(), 1u) << c.scale;
        EXPECT_EQ(bench.effect.asked[0], std::make_pair(c.pixelsWide, c.pixelsHigh)) << c.scale;
        EXPECT_EQ(layer.GetDrawBitmap().Width(), c.pixelsWide) << c.scale;
        EXPECT_EQ(layer.GetDrawBitmap().Height(), c.pixelsHigh) << c.scale;
        // The whole window is painted with the next redraw, once the new layout is there.
        layer.AddControl(std::make_unique<ProbeControl>(bench.effect, IRectangle{10, 10, 20, 20}));
        // Resets the union, so that only the coming tick counts.
        layer.presented = {};
        layer.OnWindowTick();
        // The one control covers 10 x 10 units, yet the whole window has to be presented, or
        // remains of the old layout would stay visible around it.
        EXPECT_EQ(layer.presented, (IRectangle{0, 0, c.pixelsWide, c.pixelsHigh})) << c.scale;
    }
}

TEST(WindowLayerTest, ANewLayoutSizeEndsTheOpenFieldAndTheHeldPress) {
    LayerBench bench;
    RecordingLayer& layer = *bench.layer;
    ASSERT_EQ(layer.NumControls(), 1);
    IControl& control = *layer.GetControl(0);
    // The bench's scale is 1.0 here, so (120, 70) is inside the probe in pixels and in logical
    // units. The press opens a gesture that is still held when the size changes.
    layer.OnWindowMouseDown(120, 70, Left());
    ASSERT_EQ(bench.effect.openGestures, std::vector<int>{kSaturation});
    // The null last argument and the text "12" are never put to use, since the field closes
    // without applying.
    layer.OpenTextEntry(control, control.TextStyle(), IRectangle{100, 90, 140, 105}, "12", nullptr);
    ASSERT_TRUE(layer.HasOpenTextEntry());

    layer.SetEditorSize(500, 230);
    // Both belonged to controls that are gone: the field closed unapplied, the gesture ended.
    EXPECT_FALSE(layer.HasOpenTextEntry());
    EXPECT_TRUE(bench.effect.openGestures.empty());
    // The gesture was begun once and is ended by the size change, not by a release.
    EXPECT_EQ(bench.effect.gestures, std::vector<int>{kSaturation});
    EXPECT_EQ(layer.NumControls(), 0);
    EXPECT_EQ(bench.effect.unmatchedEnds, 0);
    // The release that follows reaches nothing.
    layer.OnWindowMouseUp(120, 70, Left());
    EXPECT_EQ(bench.effect.unmatchedEnds, 0);
}

TEST(WindowLayerTest, TheSameOrAnEmptySizeChangesNothing) {
    LayerBench bench(2.0);
    RecordingLayer& layer = *bench.layer;
    bench.effect.asked.clear();
    layer.resizes.clear();
    // The size already in force, a width of zero and a negative height.
    for (const auto& [width, height] : {std::pair{460, 204}, {0, 204}, {460, -1}}) {
        layer.SetEditorSize(width, height);
        EXPECT_EQ(layer.Width(), 460);
        EXPECT_EQ(layer.Height(), 204);
        // The probe still being there shows that the change was refused before any control was
        // removed.
        EXPECT_EQ(layer.NumControls(), 1) << width << " x " << height;
    }
    EXPECT_TRUE(bench.effect.asked.empty());
    EXPECT_TRUE(layer.resizes.empty());
    // 460 units at the bench's scale of 2.0.
    EXPECT_EQ(layer.ShownWidth(), 920);
}

// Here the window is never opened, so LayerBench, which opens one, is not used.
TEST(WindowLayerTest, WithoutAWindowTheHostIsStillAskedInPixels) {
    SizingEffect effect;
    auto owned = std::make_unique<RecordingLayer>(effect, 460, 204);
    // Bound before the move; the object stays where it is when the effect takes it over.
    RecordingLayer& layer = *owned;
    layer.SetHostScale(2.0);
    effect.AttachEditor(std::move(owned));
    layer.SetEditorSize(300, 100);
    // The scale counts even with no window: 300 x 100 at 2.0 is asked for as 600 x 200.
    EXPECT_EQ(effect.asked, (std::vector<std::pair<int, int>>{{600, 200}}));
    EXPECT_TRUE(layer.resizes.empty());
}

TEST(WindowLayerTest, TheFileDialogStartsInTheFolderGivenOrOnTheDesktop) {
    using Chosen = RecordingLayer::IChosenFile;
    struct Case {
        int action;
        std::string directory;
        std::optional<Chosen> answer;
        bool saving;
        std::string start;
        std::string fileName; // afterwards
        std::string directoryAfter;
    };
    // Action 1 saves and 0 opens. An empty directory starts on the desktop, a given one is used as
    // it is. A choice writes back its path and its folder, but an empty folder in the answer
    // leaves the caller's directory alone. Cancelling empties the file name and keeps the
    // directory.
    const Case cases[] = {
        {1, "", Chosen{"/home/user/Desktop/warm.txt", "/home/user/Desktop"}, true, "/home/user/Desktop",
         "/home/user/Desktop/warm.txt", "/home/user/Desktop"},
        {0, "/presets", Chosen{"/other/hot.txt", "/other"}, false, "/presets", "/other/hot.txt", "/other"},
        {0, "/presets", std::nullopt, false, "/presets", "", "/presets"}, // cancelled: the folder stays
        {0, "/presets", Chosen{"hot.txt", ""}, false, "/presets", "hot.txt", "/presets"}, // no folder known
    };
    for (const Case& c : cases) {
        LayerBench bench;
        RecordingLayer& layer = *bench.layer;
        layer.fileAnswer = c.answer;
        // Goes in as the name to propose and comes back as the choice, so every row also checks
        // that the proposal does not survive.
        std::string fileName = "proposed.txt";
        std::string directory = c.directory;
        layer.AskForFile(fileName, c.action, directory, "txt fxp");
        ASSERT_EQ(layer.fileDialogs.size(), 1u) << c.start;
        EXPECT_EQ(layer.fileDialogs[0].saving, c.saving);
        EXPECT_EQ(layer.fileDialogs[0].startFolder, c.start);
        EXPECT_EQ(layer.fileDialogs[0].fileName, "proposed.txt");
        EXPECT_EQ(layer.fileDialogs[0].extensions, "txt fxp");
        EXPECT_EQ(fileName, c.fileName);
        EXPECT_EQ(directory, c.directoryAfter);
    }

    // Without a window there is no dialog, and no file.
    LayerBench bench;
    // The layer itself lives on after this; only its window is closed.
    bench.layer->CloseEditorWindow();
    std::string fileName = "proposed.txt";
    std::string directory = "/presets";
    bench.layer->AskForFile(fileName, 1, directory, "txt");
    EXPECT_TRUE(bench.layer->fileDialogs.empty());
    // The name is emptied, so the caller cannot take its own proposal for a chosen file.
    EXPECT_EQ(fileName, "");
    EXPECT_EQ(directory, "/presets");
}

// The three parts are checked through the records: what was asked, what was launched, and what the
// user was told.
TEST(WindowLayerTest, AWebAddressIsAskedForOpenedAndItsFailureShown) {
    struct Case {
        const char* confirm;
        int answer; // to the question
        bool launchWorks;
        const char* failure;
        bool opened;
        std::vector<std::string> launched;
        std::vector<std::string> messages;
    };
    const std::string url = "https://marrowline.example";
    // An empty confirmation skips the question, and an empty failure text keeps a failed launch
    // silent. After the question only 6 goes on to the launch; 7 ends it with nothing launched and
    // no failure message, since nothing failed. The question carries the button bits 4 and the
    // failure message 0.
    const Case cases[] = {
        {"", 0, true, "", true, {url}, {}},
        {"", 0, false, "No browser", false, {url}, {"Marrowline: No browser [0]"}},
        {"", 0, false, "", false, {url}, {}},
        {"Open it?", 7, true, "No browser", false, {}, {"Marrowline: Open it? [4]"}},
        {"Open it?", 6, true, "", true, {url}, {"Marrowline: Open it? [4]"}},
        {"Open it?",
         6,
         false,
         "No browser",
         false,
         {url},
         {"Marrowline: Open it? [4]", "Marrowline: No browser [0]"}},
    };
    for (const Case& c : cases) {
        LayerBench bench;
        RecordingLayer& layer = *bench.layer;
        // In the last row the failure message gets the answer 6 as well, and the result is still
        // false.
        layer.messageAnswer = c.answer;
        layer.launchWorks = c.launchWorks;
        EXPECT_EQ(layer.OpenWebAddress(url, "Marrowline", c.confirm, c.failure), c.opened)
            << c.confirm << c.answer;
        EXPECT_EQ(layer.launched, c.launched) << c.confirm << c.answer;
        EXPECT_EQ(layer.messages, c.messages) << c.confirm << c.answer;
    }
}

} // namespace
} // namespace cindermill::test
