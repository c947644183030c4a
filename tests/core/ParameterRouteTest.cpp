// The one route of parameter changes: what each origin stores, tells the effect, the editor and the host.
#include "TestEffect.h"

#include <cmath>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cindermill::test {
namespace {

TEST(ParameterRouteTest, EachOriginInformsWhatItsRowSays) {
    const struct {
        IChangeOrigin origin;
        double value; // normalised for host and editor, plain otherwise
        bool hook, editor, reportedAsGiven, gesture;
    } cases[] = {
        {IChangeOrigin::kHostAutomation, 0.4, true, true, false, false},
        {IChangeOrigin::kHostEdit, 0.4, true, true, false, false},
        {IChangeOrigin::kEditor, 0.4, true, false, true, false},
        {IChangeOrigin::kState, 1.2, false, true, false, false},
        {IChangeOrigin::kPresetText, 1.2, true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.origin));
        TestEffect effect;
        effect.changed.clear();
        effect.editor->calls.clear();
        EXPECT_TRUE(effect.ChangeParameter(kPresetSat, c.value, c.origin));
        EXPECT_EQ(effect.GetParam(kPresetSat)->Value(), 1.0); // stepped once, whatever the origin
        EXPECT_EQ(effect.changed, c.hook ? std::vector<int>{kPresetSat} : std::vector<int>{});
        effect.UpdateEditorControls();
        ASSERT_EQ(effect.editor->calls.size(), c.editor ? 1u : 0u);
        if (c.editor) {
            EXPECT_NEAR(effect.editor->calls[0].value, 1.0 / 3.0, 1e-12);
            EXPECT_TRUE(effect.editor->calls[0].isNormalized);
        }
        // The host hears of a change only when the reports are sent, outside the mutex.
        EXPECT_TRUE(effect.reported.empty());
        effect.FlushHostReports();
        EXPECT_EQ(effect.gestures, c.gesture ? std::vector<int>{kPresetSat} : std::vector<int>{});
        ASSERT_EQ(effect.reported.size(), c.reportedAsGiven || c.gesture ? 1u : 0u);
        if (!effect.reported.empty()) {
            // The editor's gesture reports what the control gave, a preset text the applied value.
            EXPECT_NEAR(effect.reported[0].normalized, c.reportedAsGiven ? 0.4 : 1.0 / 3.0, 1e-12);
        }
    }
}

TEST(ParameterRouteTest, RepeatedHostValuesAndBadInputChangeNothing) {
    TestEffect effect;
    ASSERT_TRUE(effect.ChangeParameter(kInGain, 0.75, IChangeOrigin::kHostAutomation));
    effect.changed.clear();
    effect.UpdateEditorControls();
    effect.editor->calls.clear();
    EXPECT_FALSE(effect.ChangeParameter(kInGain, 0.75, IChangeOrigin::kHostAutomation));
    EXPECT_FALSE(effect.ChangeParameter(kInGain, 0.75, IChangeOrigin::kHostEdit));
    EXPECT_FALSE(effect.ChangeParameter(kInGain, std::nan(""), IChangeOrigin::kHostAutomation));
    EXPECT_FALSE(effect.ChangeParameter(kInGain, std::nan(""), IChangeOrigin::kEditor));
    EXPECT_FALSE(effect.ChangeParameter(99, 0.5, IChangeOrigin::kHostEdit));
    EXPECT_FALSE(effect.ChangeParameter(-1, 0.5, IChangeOrigin::kState));
    EXPECT_TRUE(effect.changed.empty());
    EXPECT_TRUE(effect.reported.empty());
    effect.UpdateEditorControls();
    EXPECT_TRUE(effect.editor->calls.empty());
    EXPECT_EQ(effect.GetParam(kInGain)->Value(), 12.0);
}

// Many changes between two UI ticks reach the controls once, with the latest value.
TEST(ParameterRouteTest, TheUiTickTakesTheLatestValue) {
    TestEffect effect;
    effect.editor->calls.clear();
    for (int k = 0; k <= 100; ++k) {
        effect.ChangeParameter(kSaturation, k / 100.0, IChangeOrigin::kHostAutomation);
    }
    effect.UpdateEditorControls();
    ASSERT_EQ(effect.editor->calls.size(), 1u);
    EXPECT_EQ(effect.editor->calls[0].paramIndex, kSaturation);
    EXPECT_EQ(effect.editor->calls[0].value, 1.0);
}

// A value posted by automation and then overtaken by the user's own edit before the UI tick must not
// turn the control back: the control shows the edit, which is also what the effect holds.
TEST(ParameterRouteTest, AnEditorChangeOvertakesAValueStillWaitingForTheTick) {
    TestEffect effect;
    effect.editor->calls.clear();
    effect.ChangeParameter(kSaturation, 0.25, IChangeOrigin::kHostAutomation);
    effect.SetParameterFromEditor(kSaturation, 0.5);
    effect.UpdateEditorControls();
    EXPECT_TRUE(effect.editor->calls.empty());
    effect.ChangeParameter(kSaturation, 0.75, IChangeOrigin::kHostAutomation);
    effect.UpdateEditorControls();
    ASSERT_EQ(effect.editor->calls.size(), 1u) << "a later automation value still reaches the control";
    EXPECT_EQ(effect.editor->calls[0].value, effect.GetParam(kSaturation)->GetNormalizedValue());
}

// A host that checks, in every call, that the plug-in mutex is free: another thread can take it. A call
// made while the mutex is held (by the calling thread or any other) is counted as locked.
class MutexProbingEffect : public TestEffect {
public:
    void BeginGesture(int paramIndex) override {
        Probe("begin");
        TestEffect::BeginGesture(paramIndex);
    }
    void ReportValue(int paramIndex, double normalized) override {
        Probe("value");
        TestEffect::ReportValue(paramIndex, normalized);
    }
    void EndGesture(int paramIndex) override {
        Probe("end");
        TestEffect::EndGesture(paramIndex);
    }
    void ReportLatencyChange() override { Probe("latency"); }

    std::vector<std::string> locked;
    int calls = 0;

private:
    void Probe(const char* what) {
        ++calls;
        const bool free = std::async(std::launch::async, [this] {
                              std::unique_lock lock(GetMutex(), std::try_to_lock);
                              return lock.owns_lock();
                          }).get();
        if (!free) {
            locked.emplace_back(what);
        }
    }
};

TEST(ParameterRouteTest, TheHostHearsOfEveryChangeWithThePluginMutexFree) {
    MutexProbingEffect effect;
    // A control's gesture, a typed value, a preset text and a new latency.
    effect.BeginParameterGesture(kSaturation);
    effect.SetParameterFromEditor(kSaturation, 0.5);
    effect.SetParameterFromEditor(kSaturation, 0.6);
    effect.EndParameterGesture(kSaturation);
    EXPECT_TRUE(effect.ApplyPresetTextFromEditor("kInGain, 3.0, kOutGain, -2.0", kEnumNames));
    effect.SetLatencyFromEffect(256);
    effect.FlushLatencyReport();
    EXPECT_EQ(effect.calls, 4 + 2 * 3 + 1);
    EXPECT_EQ(effect.locked, std::vector<std::string>{});
    // In the order they were made.
    EXPECT_EQ(effect.gestures, (std::vector<int>{kSaturation, kInGain, kOutGain}));
    ASSERT_EQ(effect.reported.size(), 4u);
    EXPECT_EQ(effect.reported[0].normalized, 0.5);
    EXPECT_EQ(effect.reported[1].normalized, 0.6);
    EXPECT_EQ(effect.reported[2].paramIndex, kInGain);
    EXPECT_EQ(effect.reported[3].paramIndex, kOutGain);
}

} // namespace
} // namespace cindermill::test
