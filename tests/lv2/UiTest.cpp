// The bundle's X11 UI in a host of ours, found through lilv and loaded from its library as hosts load it:
// embedded in our parent window with the parent, resize, touch and idle features, driven only by idle
// calls, on a private Xvfb.

#include "tests/lv2/Lv2Host.h"
#include "tests/support/AudioThread.h"
#include "tests/support/EditorPlaces.h"
#include "tests/x11/ClipboardOwner.h"
#include "tests/x11/HostDisplay.h"

#include <X11/keysym.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace cindermill::test {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kInGainPort = 4, kOutGainPort = 5, kSaturationPort = 6, kModePort = 8, kMixPort = 11;
constexpr int kSaturationX = places::KnobImage(layout::kSaturationParam).x;
constexpr int kSaturationY = places::KnobImage(layout::kSaturationParam).y - 2;

// What the UI told the host.
struct HostRecord {
    struct Write {
        uint32_t port;
        float value;
    };
    struct Touch {
        uint32_t port;
        // True when the user takes hold of a control, false when it is let go.
        bool grabbed;
    };
    std::vector<Write> writes;
    std::vector<Touch> touches;
    int width = 0;
    int height = 0;
    // When set, every write and touch first waits for one more run of this audio thread, as a host
    // that hands port writes to its audio thread may; stuck counts the waits that ran out.
    AudioThread* audio = nullptr;
    int stuck = 0;

    void WaitForAudio() {
        if (audio != nullptr && !audio->WaitForNextBlock()) {
            ++stuck;
        }
    }
};

// The UI library, found as a host finds it.
class UiLibrary {
public:
    UiLibrary() {
        Lv2World& world = World();
        if (world.plugin == nullptr) {
            return;
        }
        LilvUIs* uis = lilv_plugin_get_uis(world.plugin);
        LilvNode* x11 = NewUri(LV2_UI__X11UI);
        LILV_FOREACH(uis, i, uis) {
            const LilvUI* ui = lilv_uis_get(uis, i);
            if (lilv_ui_is_a(ui, x11)) {
                char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
                // RTLD_NOW resolves every symbol here, so a library with an unresolved one fails
                // to load at this point and not in the middle of a test. RTLD_LOCAL keeps its
                // symbols from serving libraries loaded later.
                mHandle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
                lilv_free(path);
                // Copied into a string because the node's text belongs to lilv and goes away with
                // uis below.
                mUri = lilv_node_as_uri(lilv_ui_get_uri(ui));
            }
        }
        lilv_node_free(x11);
        lilv_uis_free(uis);
        if (mHandle != nullptr) {
            auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(mHandle, "lv2ui_descriptor"));
            // Asks for the first descriptor alone; its URI is compared with the one from the
            // bundle's data in SetUp.
            mDescriptor = entry != nullptr ? entry(0) : nullptr;
        }
    }
    ~UiLibrary() {
        if (mHandle != nullptr) {
            dlclose(mHandle);
        }
    }
    [[nodiscard]] const LV2UI_Descriptor* Descriptor() const { return mDescriptor; }
    [[nodiscard]] const std::string& Uri() const { return mUri; }

private:
    void* mHandle = nullptr;
    const LV2UI_Descriptor* mDescriptor = nullptr;
    std::string mUri;
};

class Lv2UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.IsUsable()) << "no X server with XTest";
        ASSERT_NE(library.Descriptor(), nullptr) << "the UI library did not load";
        EXPECT_EQ(std::string(library.Descriptor()->URI), library.Uri());
        top = display.CreateTopLevel(places::kWidth + 60, places::kHeight + 60);
        parent = display.CreateChild(top, 10, 10, places::kWidth + 40, places::kHeight + 40);
    }

    // Instantiates the UI in parent with the host's features (touch only when asked; a scale factor among
    // the options when one is given).
    LV2UI_Handle Open(bool withTouch = true, bool withParent = true,
                      const char* pluginUri = CINDERMILL_LV2_PLUGIN_URI, float scaleFactor = 0.0f) {
        resize = {&record, [](LV2UI_Feature_Handle handle, int width, int height) {
                      static_cast<HostRecord*>(handle)->width = width;
                      static_cast<HostRecord*>(handle)->height = height;
                      return 0;
                  }};
        touch = {&record, [](LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
                     static_cast<HostRecord*>(handle)->WaitForAudio();
                     static_cast<HostRecord*>(handle)->touches.push_back({port, grabbed});
                 }};
        features = {{LV2_URID__map, World().urids.MapFeature()},
                    {LV2_UI__parent, reinterpret_cast<void*>(parent)},
                    {LV2_UI__resize, &resize},
                    {LV2_UI__idleInterface, nullptr}};
        if (withTouch) {
            features.push_back({LV2_UI__touch, &touch});
        }
        scale = scaleFactor;
        options = {{LV2_OPTIONS_INSTANCE, 0, World().urids.Map(LV2_UI__scaleFactor), sizeof(float),
                    World().urids.Map(LV2_ATOM__Float), &scale},
                   {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
        if (scaleFactor > 0.0f) {
            features.push_back({LV2_OPTIONS__options, options.data()});
        }
        if (!withParent) {
            features.erase(features.begin() + 1);
        }
        featureList.clear();
        for (const LV2_Feature& feature : features) {
            featureList.push_back(&feature);
        }
        featureList.push_back(nullptr);
        auto write = [](LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol,
                        const void* buffer) {
            if (protocol == 0 && size == sizeof(float)) {
                static_cast<HostRecord*>(controller)->WaitForAudio();
                static_cast<HostRecord*>(controller)
                    ->writes.push_back({port, *static_cast<const float*>(buffer)});
            }
        };
        widget = nullptr;
        return library.Descriptor()->instantiate(library.Descriptor(), pluginUri,
                                                 CINDERMILL_LV2_BUNDLE_PATH "/", write, &record, &widget,
                                                 featureList.data());
    }

    // The host's UI thread for a while: idle calls about 30 times a second, nothing else.
    void Idle(LV2UI_Handle ui, std::chrono::milliseconds duration) {
        const auto* idle = static_cast<const LV2UI_Idle_Interface*>(
            library.Descriptor()->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idle, nullptr);
        const auto end = std::chrono::steady_clock::now() + duration;
        while (std::chrono::steady_clock::now() < end) {
            EXPECT_EQ(idle->idle(ui), 0);
            display.ProcessEvents();
            std::this_thread::sleep_for(10ms);
        }
    }

    // Sends a port value as a host does: a float with protocol 0. The pointer is to a local, so
    // the value can be read during the call alone.
    void PortEvent(LV2UI_Handle ui, uint32_t port, float value) {
        library.Descriptor()->port_event(ui, port, sizeof(float), 0, &value);
    }

    // LV2 declares the widget as a pointer, but for an X11 UI it carries a window ID, hence the
    // conversion through an integer.
    [[nodiscard]] XWindow Widget() const {
        return static_cast<XWindow>(reinterpret_cast<std::uintptr_t>(widget));
    }

    // Declared before library, so it is destroyed after it, and the display connection outlasts
    // the UI library.
    HostDisplay display;
    UiLibrary library;
    XWindow top = 0;
    XWindow parent = 0;
    HostRecord record;
    LV2UI_Resize resize{};
    LV2UI_Touch touch{};
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    LV2UI_Widget widget = nullptr;
    float scale = 0.0f;
    std::vector<LV2_Options_Option> options;
};

TEST_F(Lv2UiTest, TheEditorInTheParentShowsWhatTheSnapshotDraws) {
    LV2UI_Handle ui = Open();
    ASSERT_NE(ui, nullptr);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(display.Children(parent), std::vector<XWindow>{Widget()});
    EXPECT_EQ(record.width, places::kWidth);
    EXPECT_EQ(record.height, places::kHeight);
    // The host sends the ports' values; the controls follow on the next idle calls.
    PortEvent(ui, kSaturationPort, 40.0f);
    PortEvent(ui, kModePort, 2.0f);
    PortEvent(ui, kOutGainPort, -6.0f);
    PortEvent(ui, kInGainPort, 3.0f);
    PortEvent(ui, 10, 512.0f); // the latency output, which hosts send too
    Idle(ui, 400ms);
    const Picture window = display.Capture(Widget());
    ASSERT_TRUE(WritePng("lv2-editor-window.png", window)); // kept beside the test for a look
    const std::string command = std::string("'") + CINDERMILL_SNAPSHOT_TOOL +
                                "' -o lv2-editor-snapshot.png --set Saturation=40 --set 'Saturation Mode=2' "
                                "--set 'Out Gain=-6' --set 'In Gain=3' --plugin '" CINDERMILL_BUNDLE_PATH "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Picture snapshot;
    ASSERT_TRUE(ReadPng("lv2-editor-snapshot.png", snapshot));
    ASSERT_EQ(window.width, snapshot.width);
    ASSERT_EQ(window.height, snapshot.height);
    EXPECT_LE(LargestChannelDifference(window, snapshot), kSnapshotChannelTolerance);
    EXPECT_TRUE(record.writes.empty()); // the host's values are not sent back
    library.Descriptor()->cleanup(ui);
    display.ProcessEvents();
    EXPECT_TRUE(display.Children(parent).empty());
}

// The host plays a sine through the plug-in and sends the UI the level outputs after each run, as hosts
// send output ports to a UI: the meters and the curve's dot show what the snapshot draws at those levels.
TEST_F(Lv2UiTest, TheLevelsThePluginReportsAfterASineOfMinusSixDbfsShowInTheMeters) {
    LV2UI_Handle ui = Open();
    ASSERT_NE(ui, nullptr);
    Lv2Instance plugin;
    ASSERT_TRUE(plugin.Valid());
    plugin.Control("bypass") = 1.0f; // the effect's own bypass: the output is the input, delayed
    plugin.Activate();
    std::size_t phase = 0;
    const auto play = [&](double db, double seconds) {
        const double amplitude = db > -200.0 ? std::pow(10.0, db / 20.0) : 0.0;
        std::vector<std::vector<float>> input(2, std::vector<float>(512));
        for (int block = 0; block < static_cast<int>(seconds * 48000.0 / 512.0); ++block) {
            for (std::size_t i = 0; i < 512; ++i, ++phase) {
                input[0][i] = input[1][i] =
                    static_cast<float>(amplitude * std::sin(2.0 * 3.14159265358979323846 *
                                                            static_cast<double>(phase % 48) / 48.0));
            }
            plugin.Process(input, 512);
        }
        for (const char* symbol : {"in_peak_l", "in_peak_r", "in_rms_l", "in_rms_r", "in_clip", "out_peak_l",
                                   "out_peak_r", "out_rms_l", "out_rms_r", "out_clip"}) {
            PortEvent(ui, plugin.Port(symbol), plugin.Control(symbol));
        }
        PortEvent(ui, 7, 1.0f); // the bypass, as the host shows it
    };
    play(-6.0, 3.0);
    EXPECT_NEAR(plugin.Control("in_peak_l"), std::pow(10.0, -6.0 / 20.0), 1e-4);
    EXPECT_NEAR(plugin.Control("in_rms_r"), std::pow(10.0, -6.0 / 20.0) * std::sqrt(0.5), 1e-3);
    EXPECT_NEAR(plugin.Control("out_peak_l"), std::pow(10.0, -6.0 / 20.0), 1e-4);
    EXPECT_EQ(plugin.Control("in_clip"), 0.0f);
    Idle(ui, 300ms);
    const auto compare = [&](const char* name, const std::string& levels) {
        const Picture window = display.Capture(Widget());
        ASSERT_TRUE(WritePng(std::string("lv2-editor-window-") + name + ".png", window));
        const std::string path = std::string("lv2-editor-snapshot-") + name + ".png";
        const std::string command = std::string("'") + CINDERMILL_SNAPSHOT_TOOL + "' -o " + path +
                                    " --set Bypass=on " + levels + " --plugin '" CINDERMILL_BUNDLE_PATH "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        Picture snapshot;
        ASSERT_TRUE(ReadPng(path, snapshot));
        ASSERT_EQ(window.width, snapshot.width);
        EXPECT_LE(LargestChannelDifference(window, snapshot), kSnapshotChannelTolerance) << name;
    };
    compare("playing", "--levels -6");
    play(-1000.0, 3.0);
    Idle(ui, 4000ms); // the held peaks fall after their hold
    compare("silent", "");
    plugin.Deactivate();
    library.Descriptor()->cleanup(ui);
}

TEST_F(Lv2UiTest, ADragIsWritesBetweenTouchesAndTheHostsEchoDoesNotMoveTheKnob) {
    for (const bool withTouch : {true, false}) {
        SCOPED_TRACE(withTouch ? "with touch" : "without touch (as jalv)");
        // Clears what the round before recorded; the counts and the rising order below are checked
        // per round.
        record = {};
        LV2UI_Handle ui = Open(withTouch);
        ASSERT_NE(ui, nullptr);
        Idle(ui, 100ms);
        const XWindow window = Widget();
        display.MoveTo(window, kSaturationX, kSaturationY);
        display.Button(1, true);
        Idle(ui, 60ms);
        // Moves to 1, 9, 17, 25, 33 and finally 41 pixels above the start, with idle time after
        // each so that the UI sees a drag and not one jump.
        for (int step = 1; step <= 41; step += 8) {
            display.MoveTo(window, kSaturationX, kSaturationY - step);
            Idle(ui, 40ms);
            // The host echoes an older value of ours while the drag goes on.
            PortEvent(ui, kSaturationPort, 0.0f);
        }
        display.Button(1, false);
        Idle(ui, 150ms);

        ASSERT_GE(record.writes.size(), 2U);
        // Starts below the knob's lowest value, so the first write passes. It ends as the final
        // value: 41 / 82 / 4 is 0.125, its cube times 100 about 0.195. A drag that lost its last
        // step would stop at 33 pixels, about 0.102, well outside the tolerance.
        float last = -1.0f;
        for (const HostRecord::Write& write : record.writes) {
            EXPECT_EQ(write.port, kSaturationPort);
            EXPECT_GE(write.value, last); // only upwards: the echoes did not turn the knob back
            last = write.value;
        }
        // 41 pixels up over a control 82 pixels high at gearing 4, on the knob's cubic shape.
        EXPECT_NEAR(last, 100.0 * std::pow(41.0 / 82.0 / 4.0, 3.0), 0.01);
        // One drag is one grab and one release, however many writes lie between. Without the
        // feature the writes must still come, with no touches recorded.
        if (withTouch) {
            ASSERT_EQ(record.touches.size(), 2U);
            EXPECT_EQ(record.touches[0].port, kSaturationPort);
            EXPECT_TRUE(record.touches[0].grabbed);
            EXPECT_FALSE(record.touches[1].grabbed);
        } else {
            EXPECT_TRUE(record.touches.empty());
        }
        library.Descriptor()->cleanup(ui);
        display.ProcessEvents();
    }
}

TEST_F(Lv2UiTest, ClicksAndTypedValuesBecomePortWritesInsideTouches) {
    const struct {
        const char* what;
        int x, y;
        const char* typed; // then Return; null: a click only
        uint32_t port;
        float value;
    } cases[] = {
        {"the mode button steps to B", places::kMode.x, places::kMode.y, nullptr, kModePort, 1.0f},
        {"the bypass button", places::kBypass.x, places::kBypass.y, nullptr, 7, 1.0f},
        {"-6 typed into Out Gain", places::KnobText(layout::kOutGainParam).x,
         places::KnobText(layout::kOutGainParam).y, "-6", kOutGainPort, -6.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record = {};
        LV2UI_Handle ui = Open();
        ASSERT_NE(ui, nullptr);
        Idle(ui, 100ms);
        ASSERT_NE(widget, nullptr);
        display.Click(Widget(), c.x, c.y);
        Idle(ui, 150ms);
        if (c.typed != nullptr) {
            display.Type(c.typed);
            display.Tap(XK_Return);
            Idle(ui, 150ms);
        }
        ASSERT_FALSE(record.writes.empty());
        EXPECT_EQ(record.writes.back().port, c.port);
        EXPECT_EQ(record.writes.back().value, c.value);
        ASSERT_GE(record.touches.size(), 2U);
        EXPECT_TRUE(record.touches.front().grabbed);
        EXPECT_EQ(record.touches.front().port, c.port);
        EXPECT_FALSE(record.touches.back().grabbed);
        library.Descriptor()->cleanup(ui);
        display.ProcessEvents();
    }
}

TEST_F(Lv2UiTest, TheClipboardLoadWritesEveryChangedPort) {
    ClipboardOwner clipboard(
        "  MakePresetFromNamedParams(\"preset\",5,  kInGain, -3.000000,  kOutGain, 2.500000,  "
        "kSaturation, 40.000000,  kBypass, false,  kPresetSat, 2);");
    ASSERT_TRUE(clipboard.Owns());
    LV2UI_Handle ui = Open();
    ASSERT_NE(ui, nullptr);
    PortEvent(ui, kMixPort, 30.0f);
    Idle(ui, 100ms);
    display.Click(Widget(), places::kPresetButton.x, places::kPresetButton.y,
                  3); // a right click on the preset button
    Idle(ui, 400ms);
    std::map<uint32_t, float> written;
    for (const HostRecord::Write& write : record.writes) {
        written[write.port] = write.value;
    }
    // Bypass stays off, so only the four that change are written, and Mix, which the release that wrote
    // a text of five parameters did not have, goes back to its default: each inside a touch of its own.
    EXPECT_EQ(written, (std::map<uint32_t, float>{{kInGainPort, -3.0f},
                                                  {kOutGainPort, 2.5f},
                                                  {kSaturationPort, 40.0f},
                                                  {kModePort, 2.0f},
                                                  {kMixPort, 100.0f}}));
    EXPECT_EQ(record.touches.size(), 10U);
    library.Descriptor()->cleanup(ui);
}

// A host whose write function and touch feature wait for its audio thread to run the plug-in once more:
// a drag, a typed value and a clipboard load all reach it (the UI holds no lock the plug-in's run needs).
TEST_F(Lv2UiTest, WritesReachAHostThatWaitsForItsAudioThread) {
    ClipboardOwner clipboard(
        "  MakePresetFromNamedParams(\"preset\",5,  kInGain, -3.000000,  kOutGain, 2.500000,  "
        "kSaturation, 40.000000,  kBypass, false,  kPresetSat, 2);");
    ASSERT_TRUE(clipboard.Owns());
    Lv2Instance plugin;
    ASSERT_TRUE(plugin.Valid());
    plugin.Activate();
    LV2UI_Handle ui = Open();
    ASSERT_NE(ui, nullptr);
    Idle(ui, 100ms);
    {
        AudioThread audio([&] { plugin.Run(256); });
        record.audio = &audio;
        const XWindow window = Widget();
        display.MoveTo(window, kSaturationX, kSaturationY);
        display.Button(1, true);
        Idle(ui, 60ms);
        display.MoveTo(window, kSaturationX, kSaturationY - 20);
        Idle(ui, 60ms);
        display.Button(1, false);
        Idle(ui, 100ms);
        display.Click(window, places::KnobText(layout::kOutGainParam).x,
                      places::KnobText(layout::kOutGainParam).y); // Out Gain's field
        Idle(ui, 150ms);
        display.Type("-6");
        display.Tap(XK_Return);
        Idle(ui, 150ms);
        display.Click(window, places::kPresetButton.x, places::kPresetButton.y, 3); // the preset button
        Idle(ui, 400ms);
        record.audio = nullptr;
    }
    EXPECT_EQ(record.stuck, 0);
    std::map<uint32_t, float> written;
    for (const HostRecord::Write& write : record.writes) {
        written[write.port] = write.value;
    }
    EXPECT_EQ(written,
              (std::map<uint32_t, float>{
                  {kInGainPort, -3.0f}, {kOutGainPort, 2.5f}, {kSaturationPort, 40.0f}, {kModePort, 2.0f}}));
    // The drag, the click that opens the field, the typed value and the four changed values of the
    // preset: each a touch and its release.
    EXPECT_EQ(record.touches.size(), 14U);
    library.Descriptor()->cleanup(ui);
    plugin.Deactivate();
}

TEST_F(Lv2UiTest, TheMonoPluginsUiUsesItsOwnPortNumbers) {
    LV2UI_Handle ui = Open(true, true, CINDERMILL_LV2_PLUGIN_URI "-mono");
    ASSERT_NE(ui, nullptr);
    PortEvent(ui, 4, 40.0f); // "Saturation" of the mono plug-in
    Idle(ui, 100ms);
    display.Click(Widget(), places::kMode.x, places::kMode.y); // the mode button
    Idle(ui, 150ms);
    ASSERT_FALSE(record.writes.empty());
    EXPECT_EQ(record.writes.back().port, 6U);
    EXPECT_EQ(record.writes.back().value, 1.0f);
    library.Descriptor()->cleanup(ui);
    EXPECT_EQ(library.Descriptor()->instantiate(library.Descriptor(), "urn:another:plugin",
                                                CINDERMILL_LV2_BUNDLE_PATH "/", nullptr, nullptr, &widget,
                                                featureList.data()),
              nullptr);
}

TEST_F(Lv2UiTest, TheHostsScaleFactorSizesTheEditor) {
    // A parent as large as the host makes it once the UI has asked for its size.
    const XWindow bigTop = display.CreateTopLevel(2 * places::kWidth + 80, 2 * places::kHeight + 90);
    parent = display.CreateChild(bigTop, 10, 10, 2 * places::kWidth + 40, 2 * places::kHeight + 30);
    LV2UI_Handle ui = Open(true, true, CINDERMILL_LV2_PLUGIN_URI, 2.0f);
    ASSERT_NE(ui, nullptr);
    Idle(ui, 300ms);
    EXPECT_EQ(record.width, 2 * places::kWidth);
    EXPECT_EQ(record.height, 2 * places::kHeight);
    int x = 0, y = 0, width = 0, height = 0;
    display.Geometry(Widget(), x, y, width, height);
    EXPECT_EQ(width, 2 * places::kWidth);
    EXPECT_EQ(height, 2 * places::kHeight);
    const Picture window = display.Capture(Widget());
    ASSERT_TRUE(WritePng("lv2-editor-window-2x.png", window)); // kept beside the test for a look
    // The editor at twice its size, as the headless snapshot draws it at that scale.
    const std::string command = std::string("'") + CINDERMILL_SNAPSHOT_TOOL +
                                "' -o lv2-editor-snapshot-2x.png --scale 2 --plugin '" CINDERMILL_BUNDLE_PATH
                                "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    Picture snapshot;
    ASSERT_TRUE(ReadPng("lv2-editor-snapshot-2x.png", snapshot));
    ASSERT_EQ(window.width, snapshot.width);
    ASSERT_EQ(window.height, snapshot.height);
    EXPECT_LE(LargestChannelDifference(window, snapshot), kSnapshotChannelTolerance);
    library.Descriptor()->cleanup(ui);
}

// A UI without a parent window has nowhere to go and must return null. The loop then opens and
// closes 20 UIs in one process and one parent, checking after each that no window is left, so a
// leftover is reported in the round that caused it.
TEST_F(Lv2UiTest, OpensAndClosesRepeatedlyAndRefusesWithoutAParent) {
    EXPECT_EQ(Open(true, false), nullptr);
    for (int i = 0; i < 20; ++i) {
        LV2UI_Handle ui = Open();
        ASSERT_NE(ui, nullptr) << i;
        Idle(ui, 20ms);
        library.Descriptor()->cleanup(ui);
        display.ProcessEvents();
        ASSERT_TRUE(display.Children(parent).empty()) << i;
    }
}

} // namespace
} // namespace cindermill::test
