#include "effect/Cindermill.h"

#include "tests/support/AllocationCounter.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace cindermill {
namespace {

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
        std::vector<double> left(input.size()), right(input.size());
        for (std::size_t start = 0; start < input.size(); start += kBlock) {
            const int frames = static_cast<int>(std::min<std::size_t>(kBlock, input.size() - start));
            double* in[2] = {const_cast<double*>(input.data() + start),
                             const_cast<double*>(input.data() + start)};
            double* out[2] = {left.data() + start, right.data() + start};
            effect.AttachDoubleInputs(0, 2, in);
            effect.AttachDoubleOutputs(0, 2, out);
            effect.ProcessDoubleBlock(effect.GetInputData(), effect.GetOutputData(), frames);
        }
        return left;
    }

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
        double minimum, maximum, shape;
        const char* label;
        const char* text;
    };
    const Expected expected[] = {
        {"In Gain", kParamDouble, -24.0, 24.0, 1.0, "dB", "0.00"},
        {"Out Gain", kParamDouble, -24.0, 24.0, 1.0, "dB", "0.00"},
        {"Saturation", kParamDouble, 0.0, 100.0, 3.0, "%", "0.00"},
        {"Bypass", kParamBool, 0.0, 1.0, 1.0, "", "off"},
        {"Saturation Mode", kParamInt, 0.0, 3.0, 1.0, "", "A"},
    };
    ASSERT_EQ(effect.GetDeclaredParameterCount(), 5);
    ASSERT_EQ(effect.GetParameterCount(), 7);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].name);
        const IParameter& param = *effect.GetParam(i);
        EXPECT_STREQ(param.Name(), expected[i].name);
        EXPECT_EQ(param.Kind(), expected[i].kind);
        EXPECT_EQ(param.Minimum(), expected[i].minimum);
        EXPECT_EQ(param.Maximum(), expected[i].maximum);
        EXPECT_EQ(param.Shape(), expected[i].shape);
        EXPECT_EQ(param.Value(), 0.0);
        EXPECT_STREQ(param.Label(), expected[i].label);
        char text[kParamTextSize];
        param.GetValueText(text);
        EXPECT_STREQ(text, expected[i].text);
    }
    EXPECT_EQ(effect.GetParam(5)->Kind(), kParamNone);
    EXPECT_EQ(effect.GetParam(6)->Kind(), kParamNone);

    ASSERT_EQ(effect.GetPresetCount(), 20);
    EXPECT_TRUE(effect.GetPreset(0)->initialized);
    EXPECT_STREQ(effect.GetPreset(0)->name, "-");
    for (int i = 1; i < 20; ++i) {
        EXPECT_FALSE(effect.GetPreset(i)->initialized);
    }
    EXPECT_EQ(effect.GetVersionCode(), 10003);
    EXPECT_EQ(effect.GetLatency(), 512);
    EXPECT_TRUE(effect.LegalIO(2, 2));
    EXPECT_FALSE(effect.LegalIO(1, 2));
}

TEST_F(CindermillTest, SaturationTakesMostOfTheTravelInItsLowerRange) {
    IParameter& saturation = *effect.GetParam(kSaturation);
    saturation.SetFromNormalized(0.5);
    EXPECT_DOUBLE_EQ(saturation.Value(), 12.5);
}

TEST_F(CindermillTest, StateStartsWithTheVersionCodeFollowedByTheValues) {
    SetParam(kInGain, -3.5);
    SetParam(kPresetSat, 2.0);
    IStateChunk chunk;
    ASSERT_TRUE(effect.SaveState(chunk));
    ASSERT_EQ(chunk.Size(), 44);
    const uint8_t versionBytes[] = {0x13, 0x27, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(chunk.Data(), versionBytes, 4), 0);
    const double values[] = {-3.5, 0.0, 0.0, 0.0, 2.0};
    for (int i = 0; i < 5; ++i) {
        double value = -1.0;
        EXPECT_EQ(chunk.ReadDouble(value, 4 + 8 * i), 12 + 8 * i);
        EXPECT_EQ(value, values[i]) << "parameter " << i;
    }
}

TEST_F(CindermillTest, LoadsStatesOfTheVersionsItWroteAndRefusesOthersWhole) {
    const struct {
        int32_t version;
        bool loads;
    } cases[] = {{10003, true}, {10000, true}, {10004, false}, {9999, false}, {0, false}, {-1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        SetParam(kPresetSat, 0.0);
        SetParam(kInGain, 1.0);
        IStateChunk chunk;
        chunk.AppendInt32(c.version);
        for (const double value : {6.0, -6.0, 40.0, 0.0, 3.0}) {
            chunk.AppendDouble(value);
        }
        EXPECT_EQ(effect.LoadState(chunk, 0), c.loads ? 44 : -1);
        EXPECT_EQ(effect.GetParam(kInGain)->Value(), c.loads ? 6.0 : 1.0);
        EXPECT_EQ(effect.GetParam(kPresetSat)->Value(), c.loads ? 3.0 : 0.0);
        EXPECT_EQ(effect.Engine().Mode(), c.loads ? dsp::SaturationMode::kD : dsp::SaturationMode::kA);
        EXPECT_DOUBLE_EQ(effect.Engine().InputGain(), std::exp((c.loads ? 6.0 : 1.0) * 0.1151292546497));
    }
}

TEST_F(CindermillTest, AShortStateGivesEveryParameterZeroInItsRange) {
    SetParam(kSaturation, 50.0);
    SetParam(kOutGain, 4.0);
    const IStateChunk empty;
    EXPECT_LT(effect.LoadState(empty, 0), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(effect.GetParam(i)->Value(), 0.0) << "parameter " << i;
    }
    EXPECT_EQ(effect.LoadState(empty, -4), -1);
}

TEST_F(CindermillTest, HostStateAtTheDefaultsIs48Bytes) {
    IStateChunk state;
    ASSERT_TRUE(effect.SaveHostState(state));
    ASSERT_EQ(state.Size(), 48);
    std::vector<uint8_t> expected(48, 0);
    expected[0] = 0x13;
    expected[1] = 0x27;
    EXPECT_EQ(std::vector<uint8_t>(state.Bytes().begin(), state.Bytes().end()), expected);
}

TEST_F(CindermillTest, ParameterChangesReachTheEngine) {
    SetParam(kPresetSat, 1.4); // stepped to the entry it is shown as
    EXPECT_EQ(effect.Engine().Mode(), dsp::SaturationMode::kB);
    SetParam(kPresetSat, 1.5);
    EXPECT_EQ(effect.Engine().Mode(), dsp::SaturationMode::kC);
    SetParam(kOutGain, -6.0);
    EXPECT_DOUBLE_EQ(effect.Engine().OutputGain(), std::exp(-6.0 * 0.1151292546497));
    SetParam(kBypass, 1.0);
    EXPECT_TRUE(effect.Engine().Bypassed());
    effect.SetSampleRate(96000.0);
    effect.OnReset();
    EXPECT_EQ(effect.Engine().SampleRate(), 96000.0);
}

// Both can arrive with an audio block (a parameter change, a program change).
TEST_F(CindermillTest, BypassChangesAndPresetRecallsAllocateNothing) {
    const test::AllocationCounter counter;
    SetParam(kBypass, 1.0);
    SetParam(kBypass, 0.0);
    EXPECT_TRUE(effect.RecallPreset(0));
    EXPECT_EQ(counter.Count(), 0);
    EXPECT_EQ(effect.Engine().Decimator().Length(), 192u);
    EXPECT_EQ(effect.Engine().Interpolator().Taps(), 32u);
}

TEST_F(CindermillTest, AnImpulseComesOutAtTheDeclaredLatencyWhetherBypassedOrNot) {
    for (const double bypass : {0.0, 1.0}) {
        SCOPED_TRACE(bypass);
        SetParam(kBypass, bypass);
        Process(std::vector<double>(8192, 0.0)); // let the fade-in finish
        std::vector<double> input(2048, 0.0);
        input[100] = 0.5;
        const std::vector<double> output = Process(input);
        std::size_t peak = 0;
        for (std::size_t i = 0; i < output.size(); ++i) {
            if (std::abs(output[i]) > std::abs(output[peak])) {
                peak = i;
            }
        }
        EXPECT_EQ(peak, 100u + 512u);
        if (bypass != 0.0) {
            EXPECT_EQ(output[peak], 0.5);
        }
    }
}

} // namespace
} // namespace cindermill
