/*
 * Checks how an effect's settings survive being saved, loaded, recalled from preset slots, edited
 * and shown in an editor. A test builds a fresh TestEffect, drives it through the calls a host or
 * an editor would make, and reads back the plain values or the saved bytes. The effect's changed
 * and reported lists and the recording editor's calls accumulate, so tests clear them before the
 * step they measure. After a state load, editor updates wait until UpdateEditorControls runs.
 */
#include "TestEffect.h"
#include "tests/support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace cindermill::test {
namespace {

// Returns a copy of the bytes, since the chunk they come from ends with this function.
std::vector<uint8_t> HostState(TestEffect& effect) {
    IStateChunk chunk;
    EXPECT_TRUE(effect.SaveHostState(chunk));
    return {chunk.Bytes().begin(), chunk.Bytes().end()};
}

// Reads only the declared parameters, so a TestEffect gives five values although its
// GetParameterCount is 7.
std::vector<double> Values(const IEffectBase& effect) {
    std::vector<double> values;
    for (int i = 0; i < effect.GetDeclaredParameterCount(); ++i) {
        values.push_back(effect.GetParam(i)->Value());
    }
    return values;
}

// Overwrites eight bytes in place, encoded by IStateChunk so that they match the byte order of a
// real state. The vector must already reach offset + 8, because std::copy does not grow it.
void PutDouble(std::vector<uint8_t>& bytes, std::size_t offset, double value) {
    IStateChunk chunk;
    chunk.AppendDouble(value);
    std::copy(chunk.Bytes().begin(), chunk.Bytes().end(),
              bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

TEST(EffectStateTest, ConstructionLeavesDefaultsAndTheFactoryPreset) {
    TestEffect effect;
    EXPECT_EQ(effect.GetParameterCount(), 7);
    EXPECT_EQ(effect.GetDeclaredParameterCount(), 5);
    // Valid indexes run from 0 to 6, past the five declared ones: 6 still gives a parameter
    // object, of kind kParamNone, while 7 and -1 give null.
    EXPECT_EQ(effect.GetParam(7), nullptr);
    EXPECT_EQ(effect.GetParam(-1), nullptr);
    EXPECT_EQ(effect.GetParam(6)->Kind(), kParamNone);
    EXPECT_EQ(effect.GetHostKind(), kHostUnknown);
    EXPECT_EQ(effect.GetSampleRate(), 44100.0);
    EXPECT_EQ(effect.GetBlockSize(), 0);
    EXPECT_EQ(effect.GetLatency(), 512);
    EXPECT_EQ(effect.GetUniqueId(), 0x31563369);
    EXPECT_EQ(effect.GetVersionCode(), 10003);
    EXPECT_STREQ(effect.GetEffectName(), "Cindermill");
    ASSERT_EQ(effect.GetPresetCount(), 20);
    EXPECT_TRUE(effect.GetPreset(0)->initialized);
    EXPECT_STREQ(effect.GetPreset(0)->name, "-");
    EXPECT_FALSE(effect.GetPreset(1)->initialized);
    EXPECT_STREQ(effect.GetPreset(19)->name, "empty");
    EXPECT_EQ(effect.GetPreset(20), nullptr);
}

TEST(EffectStateTest, HostStateAtDefaultsIs48Bytes) {
    TestEffect effect;
    // The layout is a four-byte version, five eight-byte doubles from offset 4 and a four-byte
    // bypass field at 44: 4 + 40 + 4 = 48. The version code 10003 is 0x2713, stored low byte first
    // as 0x13, 0x27.
    std::vector<uint8_t> expected(48, 0);
    expected[0] = 0x13;
    expected[1] = 0x27;
    EXPECT_EQ(HostState(effect), expected);
    effect.SetBypassed(true);
    expected[44] = 1;
    EXPECT_EQ(HostState(effect), expected);
}

TEST(EffectStateTest, HostStateRoundTrips) {
    TestEffect source;
    source.SetValues({-3.5, 12.25, 40.0, 1.0, 2.0});
    source.SetBypassed(true);
    const auto bytes = HostState(source);

    TestEffect target;
    target.editor->calls.clear();
    EXPECT_TRUE(target.LoadHostState(bytes));
    EXPECT_EQ(Values(target), Values(source));
    EXPECT_TRUE(target.IsBypassed());
    // The editor hears nothing on the loading thread; the next UI tick hands it every parameter's
    // normalised value once, and a redraw.
    EXPECT_TRUE(target.editor->calls.empty());
    target.UpdateEditorControls();
    // Seven calls, not five, because the undeclared parameters are sent too. They arrive in index
    // order, which is what lets calls[kInGain] find the right entry.
    ASSERT_EQ(target.editor->calls.size(), 7u);
    EXPECT_EQ(target.editor->calls[kInGain].value, target.GetParam(kInGain)->GetNormalizedValue());
    EXPECT_TRUE(target.editor->calls[kInGain].isNormalized);
    EXPECT_EQ(target.editor->calls.back().paramIndex, 6);
    EXPECT_EQ(target.editor->markedDirty, 1);
    // The first tick used up the waiting values, so a second one with no change in between sends
    // nothing.
    target.UpdateEditorControls();
    EXPECT_EQ(target.editor->calls.size(), 7u);
}

// A host state is applied whole or not at all.
TEST(EffectStateTest, HostStateLoadsWholeOrNotAtAll) {
    TestEffect source;
    source.SetValues({6.0, -6.0, 50.0, 1.0, 3.0});
    source.SetBypassed(true);
    auto full = HostState(source);
    // Makes 51 bytes; the row that passes them all shows that bytes after the first 48 are
    // ignored. The insert has to come before the spans below are taken, as it may move the
    // vector's storage.
    full.insert(full.end(), {9, 9, 9});
    auto otherVersion = full;
    // Turns the version from 0x2713 (10003) into 0x270F (9999), which is refused although the
    // length is sufficient.
    otherVersion[0] = 0x0F;

    // 44 bytes hold the version and all five values but no bypass field, and 47 cut that field one
    // byte short, so both must leave the target as it was.
    const struct {
        std::span<const uint8_t> bytes;
        bool loads;
    } cases[] = {
        {std::span(full).first(0), false},
        {std::span(full).first(43), false},
        {std::span(full).first(44), false},
        {std::span(full).first(47), false},
        {std::span(full).first(48), true},
        {std::span(full), true},
        {otherVersion, false},
    };
    const std::vector<double> before{1.0, 2.0, 3.0, 0.0, 1.0};
    for (const auto& c : cases) {
        TestEffect target;
        target.SetValues({1.0, 2.0, 3.0, 0.0, 1.0});
        target.changed.clear();
        EXPECT_EQ(target.LoadHostState(c.bytes), c.loads) << c.bytes.size();
        EXPECT_EQ(Values(target), c.loads ? Values(source) : before) << c.bytes.size();
        EXPECT_EQ(target.IsBypassed(), c.loads) << c.bytes.size();
        EXPECT_EQ(target.changed.empty(), !c.loads) << c.bytes.size();
    }
}

TEST(EffectStateTest, StateValuesAreSteppedClampedAndNonFiniteOnesGiveTheDefault) {
    TestEffect effect;
    auto bytes = HostState(effect);
    PutDouble(bytes, 4, std::numeric_limits<double>::quiet_NaN());
    PutDouble(bytes, 12, 1000.0);
    PutDouble(bytes, 20, -std::numeric_limits<double>::infinity());
    PutDouble(bytes, 28, 0.5);
    PutDouble(bytes, 36, -7.0);
    // Moves the parameters off their defaults, so that a 0.0 afterwards proves the load wrote it
    // and did not merely leave an old value.
    effect.SetValues({5.0, 5.0, 5.0, 1.0, 1.0});
    EXPECT_TRUE(effect.LoadHostState(bytes));
    // The switch at 0.5 is on, as its text shows it.
    EXPECT_EQ(Values(effect), (std::vector<double>{0.0, 24.0, 0.0, 1.0, 0.0}));
}

TEST(EffectStateTest, ShortStateGivesZerosClampedAndTellsEveryParameter) {
    TestEffect effect;
    effect.SetValues({5.0, 5.0, 5.0, 1.0, 1.0});
    effect.changed.clear();
    effect.editor->markedDirty = 0;
    IStateChunk partial;
    partial.AppendInt32(10003);
    partial.AppendDouble(2.0);
    // Unlike LoadHostState, LoadState applies an incomplete state: it returns -1, yet keeps the
    // 2.0 found after the version and takes 0 for the four missing values.
    EXPECT_EQ(effect.LoadState(partial, 0), -1);
    EXPECT_EQ(Values(effect), (std::vector<double>{2.0, 0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(effect.changed, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    effect.UpdateEditorControls();
    EXPECT_EQ(effect.editor->markedDirty, 1);
    EXPECT_EQ(effect.LoadState(IStateChunk{}, 0), -1);
    EXPECT_EQ(effect.LoadState(partial, -3), -1);
}

TEST(EffectStateTest, EmptySlotsCaptureTheSettingsUnderUserPresetNames) {
    TestEffect effect;
    effect.SetValues({1.0});
    // Slot 3 is still empty, so recalling it stores the current settings there instead of loading
    // any. The number in the name counts captures, not slots: slot 3 gets 1 and slot 7 gets 2.
    ASSERT_TRUE(effect.RecallPreset(3));
    effect.SetValues({2.0});
    ASSERT_TRUE(effect.RecallPreset(7));
    EXPECT_STREQ(effect.GetPreset(3)->name, "user preset 1");
    EXPECT_STREQ(effect.GetPreset(7)->name, "user preset 2");
    EXPECT_EQ(effect.GetCurrentPresetIndex(), 7);
    EXPECT_EQ(effect.GetParam(kInGain)->Value(), 2.0); // capturing does not change the settings

    ASSERT_TRUE(effect.RecallPreset(3));
    EXPECT_EQ(effect.GetParam(kInGain)->Value(), 1.0);
    EXPECT_EQ(effect.GetCurrentPresetIndex(), 3);
    // The two captures count as restores along with the one real recall: 2 + 1 = 3.
    EXPECT_EQ(effect.presetsRestored, 3);

    for (int index : {20, -1}) {
        EXPECT_FALSE(effect.RecallPreset(index));
    }
    EXPECT_EQ(effect.GetCurrentPresetIndex(), 3);
}

TEST(EffectStateTest, RecallingTheFactoryPresetAppliesDefaultsToEveryParameter) {
    TestEffect effect;
    effect.SetValues({5.0, 5.0, 5.0, 1.0, 1.0});
    effect.changed.clear();
    ASSERT_TRUE(effect.RecallPreset(0));
    EXPECT_EQ(Values(effect), std::vector<double>(5, 0.0));
    // The undeclared indexes 5 and 6 run the hook as well.
    EXPECT_EQ(effect.changed, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

TEST(EffectStateTest, FillingAnEmptySlotAllocatesNothing) {
    TestEffect effect(false);
    {
        // The lock is taken before the counter starts, so locking is not part of the count.
        std::lock_guard lock(effect.GetMutex());
        AllocationCounter counter;
        ASSERT_TRUE(effect.RecallPreset(12));
        EXPECT_EQ(counter.Count(), 0);
    }
    EXPECT_STREQ(effect.GetPreset(12)->name, "user preset 1");
}

TEST(EffectStateTest, EditorChangesReportTheGivenNormalizedValue) {
    TestEffect effect;
    effect.changed.clear();
    // The range is 0 to 3, so 0.4 gives 1.2 and is stored as 1.0, which would normalise to 1/3.
    // The host is still told 0.4, the value the control gave.
    effect.SetParameterFromEditor(kPresetSat, 0.4);
    EXPECT_EQ(effect.GetParam(kPresetSat)->Value(), 1.0);
    ASSERT_EQ(effect.reported.size(), 1u);
    EXPECT_EQ(effect.reported[0].paramIndex, kPresetSat);
    EXPECT_EQ(effect.reported[0].normalized, 0.4);
    EXPECT_EQ(effect.changed, (std::vector<int>{kPresetSat}));

    effect.SetParameterFromEditor(99, 0.5);
    effect.SetParameterFromEditor(kPresetSat, std::nan(""));
    EXPECT_EQ(effect.reported.size(), 1u);
    EXPECT_EQ(effect.changed.size(), 1u);
}

TEST(EffectStateTest, AttachingAnEditorHandsItEveryNormalizedValue) {
    TestEffect effect(false);
    // 12.5 comes out as 0.5 below, as on a cubic curve from 0 to 100: 0.5 cubed is 0.125.
    effect.GetParam(kSaturation)->SetValue(12.5);
    effect.AttachEditor(nullptr);
    EXPECT_EQ(effect.GetEditor(), nullptr);
    effect.RefreshParameterControls(); // nothing to refresh

    auto editor = std::make_unique<RecordingEditor>();
    // Taken before ownership moves to the effect; it stays usable as long as the effect keeps this
    // editor.
    RecordingEditor* recorder = editor.get();
    effect.AttachEditor(std::move(editor));
    EXPECT_EQ(effect.GetEditor(), recorder);
    EXPECT_EQ(recorder->bitmapsCreated, 1);
    ASSERT_EQ(recorder->calls.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(recorder->calls[i].paramIndex, i);
        EXPECT_TRUE(recorder->calls[i].isNormalized);
    }
    EXPECT_NEAR(recorder->calls[kSaturation].value, 0.5, 1e-12);
}

} // namespace
} // namespace cindermill::test
