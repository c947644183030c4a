/*
 * Checks the effect core without a host: its parameter table, its saved formats, the engine's
 * settings and the audio delay. Each test gets a fresh fixture whose constructor recalls preset 0
 * and then sets the block size, so tests start from the default values. Changes go through
 * SetParam, which writes the parameter and then notifies the effect, and audio goes through
 * Process, which cuts a signal into blocks and attaches buffers before each call. The format tests
 * build chunks by hand and compare positions and bytes, so a change in parameter order, value
 * width or version code shows up here.
 */
#include "effect/Cindermill.h"

#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace cindermill {
namespace {

// Process feeds at most this many frames per call, which is the maximum the constructor announces
// to the effect; the two must stay equal.
constexpr int kBlock = 512;

// An effect as the binding leaves it after initialisation: preset 0 recalled, the block size set.
class CindermillTest : public ::testing::Test {
protected:
    CindermillTest() {
        effect.RecallPreset(0);
        effect.SetMaxBlockSize(kBlock);
    }

    // Runs the 64-bit path over a mono signal fed to both channels; returns the left output.
    std::vector<double> Process(const std::vector<double>& input) {
        // Both outputs need a buffer although only the left one is returned. An empty input skips
        // the loop and gives an empty result.
        std::vector<double> left(input.size()), right(input.size());
        for (std::size_t start = 0; start < input.size(); start += kBlock) {
            // The last block may be short: 1000 samples go in as 512 and then 488.
            const int frames = static_cast<int>(std::min<std::size_t>(kBlock, input.size() - start));
            // The attach call takes pointers to non-const samples, hence the casts. Both channels
            // read the same memory.
            double* in[2] = {const_cast<double*>(input.data() + start),
                             const_cast<double*>(input.data() + start)};
            double* out[2] = {left.data() + start, right.data() + start};
            // The pointers move with each block, so both directions are attached again before the
            // process call reads them back from the effect.
            effect.AttachDoubleInputs(0, 2, in);
            effect.AttachDoubleOutputs(0, 2, out);
            effect.ProcessDoubleBlock(effect.GetInputData(), effect.GetOutputData(), frames);
        }
        return left;
    }

    // Takes a plain value such as -6.0 dB, not a normalised one. SetValue changes the parameter;
    // the notification after it is how the effect learns of the change, and the tests that look at
    // the engine depend on it.
    void SetParam(int index, double plain) {
        effect.GetParam(index)->SetValue(plain);
        effect.OnParameterChanged(index);
    }

    CindermillCore effect;
};

TEST_F(CindermillTest, DefinesItsParametersAndOneFactoryPreset) {
    struct Expected {
        const char* name;
        IParameterKind kind;
        double minimum, maximum, shape, value;
        const char* label;
        const char* text;
        int32_t addedIn;
    };
    // Rows stand in index order, which is also the order in which a state stores the values.
    // Moving a row would mean that saved states put their numbers into other parameters. The last
    // column separates the five original parameters (0) from the four added with code 10100.
    const Expected expected[] = {
        {"In Gain", kParamDouble, -24.0, 24.0, 1.0, 0.0, "dB", "0.00", 0},
        {"Out Gain", kParamDouble, -24.0, 24.0, 1.0, 0.0, "dB", "0.00", 0},
        {"Saturation", kParamDouble, 0.0, 100.0, 3.0, 0.0, "%", "0.00", 0},
        {"Bypass", kParamBool, 0.0, 1.0, 1.0, 0.0, "", "off", 0},
        {"Saturation Mode", kParamInt, 0.0, 3.0, 1.0, 0.0, "", "A", 0},
        {"Mix", kParamDouble, 0.0, 100.0, 1.0, 100.0, "%", "100", 10100},
        {"Auto Gain", kParamBool, 0.0, 1.0, 1.0, 0.0, "", "off", 10100},
        {"Oversampling", kParamEnum, 0.0, 2.0, 1.0, 1.0, "", "4x", 10100},
        {"Latency", kParamEnum, 0.0, 1.0, 1.0, 0.0, "", "Fixed", 10100},
    };
    // A wrong count ends the test here, before the loop asks for an index that may not exist.
    ASSERT_EQ(effect.GetDeclaredParameterCount(), 9);
    ASSERT_EQ(effect.GetParameterCount(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(expected[i].name);
        const IParameter& param = *effect.GetParam(i);
        EXPECT_STREQ(param.Name(), expected[i].name);
        EXPECT_EQ(param.Kind(), expected[i].kind);
        EXPECT_EQ(param.Minimum(), expected[i].minimum);
        EXPECT_EQ(param.Maximum(), expected[i].maximum);
        EXPECT_EQ(param.Shape(), expected[i].shape);
        // One column serves both checks because the fixture has recalled preset 0, which must hold
        // the defaults.
        EXPECT_EQ(param.Value(), expected[i].value);
        EXPECT_EQ(param.DefaultValue(), expected[i].value);
        EXPECT_STREQ(param.Label(), expected[i].label);
        EXPECT_EQ(param.AddedInVersion(), expected[i].addedIn);
        char text[kParamTextSize];
        param.GetValueText(text);
        EXPECT_STREQ(text, expected[i].text);
    }
    // The table covers only the default entry of each list (1 is 4x, 0 is Fixed), so the remaining
    // entries are looked up here.
    EXPECT_STREQ(effect.GetParam(kOversampling)->FindDisplayText(0.0), "2x");
    EXPECT_STREQ(effect.GetParam(kOversampling)->FindDisplayText(2.0), "8x");
    EXPECT_STREQ(effect.GetParam(kLatency)->FindDisplayText(1.0), "Minimum");

    // There are twenty slots, but only the first holds a preset.
    ASSERT_EQ(effect.GetPresetCount(), 20);
    EXPECT_TRUE(effect.GetPreset(0)->initialized);
    EXPECT_STREQ(effect.GetPreset(0)->name, "-");
    for (int i = 1; i < 20; ++i) {
        EXPECT_FALSE(effect.GetPreset(i)->initialized);
    }
    EXPECT_EQ(effect.GetVersionCode(), 10100);
    // The impulse test below measures this same figure in the audio itself; a change to one has to
    // be made in the other.
    EXPECT_EQ(effect.GetLatency(), 512);
    EXPECT_TRUE(effect.LegalIO(2, 2));
    EXPECT_FALSE(effect.LegalIO(1, 2));
}

TEST_F(CindermillTest, SaturationTakesMostOfTheTravelInItsLowerRange) {
    IParameter& saturation = *effect.GetParam(kSaturation);
    // The shape of 3 acts as an exponent: 100 * 0.5^3 = 12.5, where a shape of 1 would give 50.
    saturation.SetFromNormalized(0.5);
    EXPECT_DOUBLE_EQ(saturation.Value(), 12.5);
}

TEST_F(CindermillTest, StateStartsWithTheVersionCodeFollowedByTheValues) {
    SetParam(kInGain, -3.5);
    SetParam(kPresetSat, 2.0);
    SetParam(kMix, 37.5);
    SetParam(kOversampling, 2.0);
    IStateChunk chunk;
    ASSERT_TRUE(effect.SaveState(chunk));
    // 4 bytes of version code and nine doubles: 4 + 9 * 8 = 76.
    ASSERT_EQ(chunk.Size(), 76);
    // 10100 is 0x2774, stored with the lowest byte first.
    const uint8_t versionBytes[] = {0x74, 0x27, 0x00, 0x00}; // 10100
    EXPECT_EQ(std::memcmp(chunk.Data(), versionBytes, 4), 0);
    // Positions 0, 4, 5 and 7 are the ones set above, the others the defaults. All nine have exact
    // binary forms, so they can be compared with plain equality.
    const double values[] = {-3.5, 0.0, 0.0, 0.0, 2.0, 37.5, 0.0, 2.0, 0.0};
    for (int i = 0; i < 9; ++i) {
        double value = -1.0;
        // ReadDouble returns the position after the value it read: Mix, index 5, starts at 44 and
        // ends at 52.
        EXPECT_EQ(chunk.ReadDouble(value, 4 + 8 * i), 12 + 8 * i);
        EXPECT_EQ(value, values[i]) << "parameter " << i;
    }
}

// A state of release 1.0 holds five values; 1.1 holds nine. Codes that no release wrote with the layout
// they would imply (1.0.4, which never existed, 1.1.1 and later, which this release cannot know) are
// refused whole.
TEST_F(CindermillTest, LoadsStatesOfTheVersionsItWroteAndRefusesOthersWhole) {
    // The code decides how much is read, not the length of the chunk. The row for 10002 carries
    // nine values and still ends at 4 + 5 * 8 = 44, while 10100 reads all nine and ends at 76.
    const struct {
        int32_t version;
        int values; // written after the code
        int end;    // LoadState's result
    } cases[] = {{10003, 5, 44}, {10000, 5, 44}, {10002, 9, 44}, {10100, 9, 76}, {10004, 5, -1},
                 {10099, 5, -1}, {10101, 9, -1}, {9999, 5, -1},  {0, 5, -1},     {-1, 5, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // These starting values differ from those in the chunk, so a refused state can be told
        // from a loaded one: In Gain stays at 1 or becomes 6.
        SetParam(kPresetSat, 0.0);
        SetParam(kInGain, 1.0);
        SetParam(kMix, 20.0);
        SetParam(kAutoGain, 1.0);
        SetParam(kOversampling, 1.0);
        SetParam(kLatency, 0.0);
        IStateChunk chunk;
        chunk.AppendInt32(c.version);
        const double values[] = {6.0, -6.0, 40.0, 0.0, 3.0, 55.0, 1.0, 2.0, 1.0};
        for (int i = 0; i < c.values; ++i) {
            chunk.AppendDouble(values[i]);
        }
        const bool loads = c.end > 0;
        const bool nine = c.end == 76;
        EXPECT_EQ(effect.LoadState(chunk, 0), c.end);
        EXPECT_EQ(effect.GetParam(kInGain)->Value(), loads ? 6.0 : 1.0);
        EXPECT_EQ(effect.GetParam(kPresetSat)->Value(), loads ? 3.0 : 0.0);
        // A state of 1.0 gives the parameters added since their defaults.
        EXPECT_EQ(effect.GetParam(kMix)->Value(), nine ? 55.0 : (loads ? 100.0 : 20.0));
        // Three outcomes meet here: nine values bring 1 from the chunk, a refused state leaves the
        // 1 set above, and five values reset it to the default 0.
        EXPECT_EQ(effect.GetParam(kAutoGain)->Value(), nine || !loads ? 1.0 : 0.0);
        EXPECT_EQ(effect.GetParam(kOversampling)->Value(), nine ? 2.0 : 1.0);
        EXPECT_EQ(effect.GetParam(kLatency)->Value(), nine ? 1.0 : 0.0);
        // Loading has to reach the engine as well as the parameters; a refused state leaves mode
        // and gain as they were.
        EXPECT_EQ(effect.Engine().Mode(), loads ? dsp::SaturationMode::kD : dsp::SaturationMode::kA);
        // Decibels become a linear factor: 6 dB gives about 1.995 and 1 dB about 1.122.
        EXPECT_DOUBLE_EQ(effect.Engine().InputGain(), std::exp((loads ? 6.0 : 1.0) * 0.1151292546497));
        // The host state's length follows from the code alone.
        EXPECT_EQ(effect.StateSizeAt(chunk.Bytes()), c.end);
    }
}

TEST_F(CindermillTest, AShortStateGivesEveryParameterZeroInItsRange) {
    SetParam(kSaturation, 50.0);
    SetParam(kOutGain, 4.0);
    const IStateChunk empty;
    // An empty chunk lacks even the version code. Unlike an unknown code, which leaves the values
    // alone, this moves the first five parameters to zero, from 50 and 4 for the two set above.
    EXPECT_LT(effect.LoadState(empty, 0), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(effect.GetParam(i)->Value(), 0.0) << "parameter " << i;
    }
    // A negative start position is answered with -1.
    EXPECT_EQ(effect.LoadState(empty, -4), -1);
}

// Preset text of release 1.0 counts five parameters in its head: loading it gives the ones added since
// their defaults, so it sounds as it did. A text that leaves a parameter out otherwise keeps its value.
TEST_F(CindermillTest, PresetTextOfRelease10GivesTheNewParametersTheirDefaults) {
    const struct {
        const char* what;
        const char* text;
        double saturation, mix, autoGain, oversampling;
    } cases[] = {
        {"written by 1.0",
         "  MakePresetFromNamedParams(\"preset\",5,  kInGain, 0.000000,  kOutGain, 0.000000,  kSaturation, "
         "20.000000,  kBypass, false,  kPresetSat, 1);\n",
         20.0, 100.0, 0.0, 1.0},
        {"written by 1.1, naming one value", "  MakePresetFromNamedParams(\"p\",9,  kSaturation, 20.0);",
         20.0, 30.0, 1.0, 2.0},
        {"without a head", "kSaturation, 20.0, kMix, 60.0", 20.0, 60.0, 1.0, 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // None of these is a default, so a kept value (30, 1, 2) differs from a reset one (100, 0,
        // 1).
        SetParam(kMix, 30.0);
        SetParam(kAutoGain, 1.0);
        SetParam(kOversampling, 2.0);
        ASSERT_TRUE(effect.ApplyPresetTextFromEditor(c.text, kCindermillParamEnumNames));
        EXPECT_EQ(effect.GetParam(kSaturation)->Value(), c.saturation);
        EXPECT_EQ(effect.GetParam(kMix)->Value(), c.mix);
        EXPECT_EQ(effect.GetParam(kAutoGain)->Value(), c.autoGain);
        EXPECT_EQ(effect.GetParam(kOversampling)->Value(), c.oversampling);
    }
}

TEST_F(CindermillTest, HostStateAtTheDefaultsIs80Bytes) {
    IStateChunk state;
    ASSERT_TRUE(effect.SaveHostState(state));
    // The 76 bytes of the plain state plus one more 32-bit word.
    ASSERT_EQ(state.Size(), 80);
    IStateChunk expected;
    expected.AppendInt32(10100);
    for (const double value : {0.0, 0.0, 0.0, 0.0, 0.0, 100.0, 0.0, 1.0, 0.0}) {
        expected.AppendDouble(value);
    }
    // This word starts at byte 76, after the values, and is zero while the host bypass is off. It
    // is separate from the Bypass parameter, which is value 3.
    expected.AppendInt32(0);
    EXPECT_EQ(std::vector<uint8_t>(state.Bytes().begin(), state.Bytes().end()),
              std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()));
}

TEST_F(CindermillTest, ParameterChangesReachTheEngine) {
    SetParam(kPresetSat, 1.4); // stepped to the entry it is shown as
    EXPECT_EQ(effect.Engine().Mode(), dsp::SaturationMode::kB);
    // Halfway between two entries goes to the upper one.
    SetParam(kPresetSat, 1.5);
    EXPECT_EQ(effect.Engine().Mode(), dsp::SaturationMode::kC);
    SetParam(kOutGain, -6.0);
    EXPECT_DOUBLE_EQ(effect.Engine().OutputGain(), std::exp(-6.0 * 0.1151292546497));
    SetParam(kBypass, 1.0);
    EXPECT_TRUE(effect.Engine().Bypassed());
    effect.SetSampleRate(96000.0);
    // The engine's rate is looked at only after the reset that follows the rate change.
    effect.OnReset();
    EXPECT_EQ(effect.Engine().SampleRate(), 96000.0);
}

// Both can arrive with an audio block (a parameter change, a program change).
TEST_F(CindermillTest, BypassChangesAndPresetRecallsAllocateNothing) {
    // Made after the fixture's set-up, so that buffers allocated there stay outside the count.
    const test::AllocationCounter counter;
    SetParam(kBypass, 1.0);
    SetParam(kBypass, 0.0);
    EXPECT_TRUE(effect.RecallPreset(0));
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(effect.Engine().Decimator().Length(), 192u);
    EXPECT_EQ(effect.Engine().Interpolator().Taps(), 32u);
}

TEST_F(CindermillTest, AnImpulseComesOutAtTheDeclaredLatencyWhetherBypassedOrNot) {
    // The same effect serves both rounds; the silence run before each impulse also flushes what
    // the previous round left behind.
    for (const double bypass : {0.0, 1.0}) {
        SCOPED_TRACE(bypass);
        SetParam(kBypass, bypass);
        Process(std::vector<double>(8192, 0.0)); // let the fade-in finish
        std::vector<double> input(2048, 0.0);
        input[100] = 0.5;
        const std::vector<double> output = Process(input);
        std::size_t peak = 0;
        for (std::size_t i = 0; i < output.size(); ++i) {
            // The strict comparison keeps the earliest sample when two are equally large.
            if (std::abs(output[i]) > std::abs(output[peak])) {
                peak = i;
            }
        }
        // The impulse enters in the first block and leaves in the second, at sample 612.
        EXPECT_EQ(peak, 100u + 512u);
        if (bypass != 0.0) {
            // Bypass must be a pure delay, so the sample comes back exactly. With processing on,
            // only the position of the peak is checked.
            EXPECT_EQ(output[peak], 0.5);
        }
    }
}

} // namespace
} // namespace cindermill
