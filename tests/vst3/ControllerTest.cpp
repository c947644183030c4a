// The edit-controller and unit faces: the parameter list, conversions, value texts, units, programs.

#include "tests/vst3/EffectHost.h"
#include "tools/hostkit/ComponentHandler.h"
#include "tools/hostkit/HostStrings.h"

#include <gtest/gtest.h>

namespace cindermill::test {
namespace {

using namespace vst3;

// GoogleTest builds a new fixture for each test, so a value one test sets in the controller, or a
// terminate it calls, does not reach the next. The bundle behind the instance is shared by all of
// them.
class ControllerTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body. Create has already checked the
    // faces, so the tests use effect.controller and effect.units without null checks of their own.
    void SetUp() override { ASSERT_TRUE(effect.CreateInitialized()); }

    // Uses EXPECT because the ASSERT macros return void and cannot stand in a function that
    // returns a string. The buffer starts zeroed, so a refused call that writes nothing reads back
    // as "".
    std::string ValueText(ParamID id, double normalized, tresult expected = kResultOk) {
        String128 text{};
        EXPECT_EQ(effect.controller->getParamStringByValue(id, normalized, text), expected) << id;
        return Text(text);
    }

    EffectInstance effect;
};

// A row's position is the index a host passes, which is separate from the id: In Gain has id 0 but
// index 2. A new parameter needs a row at its place, and the literal 11 changed in the count, the
// loop and the probe past the end.
TEST_F(ControllerTest, ListsTheParametersInTheHostsOrder) {
    struct Expected {
        ParamID id;
        const char* title;
        const char* units;
        int32 stepCount;
        double defaultValue;
        int32 flags;
    };
    // A step count of 0 means continuous, and n means n + 1 positions. Oversampling has 2 steps,
    // so its default of 0.5 is position 0.5 * 2 = 1, the middle of three. Flags are compared as
    // whole values, so one additional bit fails the row.
    const Expected expected[] = {
        {kProgramChangeId, "Preset", "", kPresetCount, 0.0, 0x8000},
        {kHostBypassId, "Host Bypass", "", 1, 0.0, 0x10009},
        {kInGainId, "In Gain", "dB", 0, 0.5, 1},
        {kOutGainId, "Out Gain", "dB", 0, 0.5, 1},
        {kSaturationId, "Saturation", "%", 0, 0.0, 1},
        {kBypassId, "Bypass", "", 1, 0.0, 9},
        {kModeId, "Saturation Mode", "", 3, 0.0, 9}, // a list of four: hosts automate it in steps
        {kMixId, "Mix", "%", 0, 1.0, 1},
        {kAutoGainId, "Auto Gain", "", 1, 0.0, 9},
        {kOversamplingId, "Oversampling", "", 2, 0.5, 9},
        {kLatencyModeId, "Latency", "", 1, 0.0, 9},
    };
    ASSERT_EQ(effect.controller->getParameterCount(), 11);
    for (int32 i = 0; i < 11; ++i) {
        ParameterInfo info{};
        ASSERT_EQ(effect.controller->getParameterInfo(i, info), kResultOk);
        const Expected& e = expected[i];
        EXPECT_EQ(info.id, e.id) << i;
        EXPECT_EQ(Text(info.title), e.title) << i;
        EXPECT_EQ(Text(info.units), e.units) << i;
        EXPECT_EQ(info.stepCount, e.stepCount) << i;
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, e.defaultValue) << i;
        EXPECT_EQ(info.flags, e.flags) << i;
        EXPECT_EQ(info.unitId, kRootUnitId) << i;
    }
    // Valid indices run from 0 to 10. The index is signed, so -1 needs its own lower bound check
    // in the controller.
    ParameterInfo none{};
    EXPECT_EQ(effect.controller->getParameterInfo(11, none), kResultFalse);
    EXPECT_EQ(effect.controller->getParameterInfo(-1, none), kResultFalse);
}

TEST_F(ControllerTest, ValueTextsComeFromTheCore) {
    EXPECT_EQ(ValueText(kBypassId, 1.0), "on");
    EXPECT_EQ(ValueText(kBypassId, 0.4), "off");
    // 0.5 cubed is 0.125, and 0.125 of 100 % is 12.5, printed with two decimals.
    EXPECT_EQ(ValueText(kSaturationId, 0.5), "12.50"); // shaped: 0.5 cubed of 100 %
    EXPECT_EQ(ValueText(kInGainId, 0.75), "12.00");
    EXPECT_EQ(ValueText(kModeId, 1.0), "D");
    // What a 1.0 project stored for each mode (k / 3) still selects it.
    EXPECT_EQ(ValueText(kModeId, 0.0), "A");
    // The mode has 3 steps, so 1/3 * 3 = 1 picks the second entry and 2/3 * 3 = 2 the third.
    EXPECT_EQ(ValueText(kModeId, 1.0 / 3.0), "B");
    EXPECT_EQ(ValueText(kModeId, 2.0 / 3.0), "C");
    // The binding's own parameters answer as lists: the host bypass by its rule, 0.5 not bypassing.
    EXPECT_EQ(ValueText(kHostBypassId, 1.0), "on");
    EXPECT_EQ(ValueText(kHostBypassId, 0.5), "off");
    // The preset parameter answers with a plain four-decimal number; the preset names are reached
    // through the unit face's getProgramName.
    EXPECT_EQ(ValueText(kProgramChangeId, 0.5), "0.5000");
    EXPECT_EQ(ValueText(99, 0.5, kResultFalse), "");
    // Called directly because ValueText supplies a buffer of its own and so cannot pass null.
    EXPECT_EQ(effect.controller->getParamStringByValue(kInGainId, 0.5, nullptr), kResultFalse);

    // Text to value reads the plain value and maps it with the core's shape.
    String128 text{};
    hostkit::ToUtf16("12", text);
    // The one variable serves all three conversions. Each expected result differs from what it
    // held before (0, 0.75, 0.5, then 1), so a call that reports success without writing it fails.
    ParamValue value = 0.0;
    EXPECT_EQ(effect.controller->getParamValueByString(kInGainId, text, value), kResultOk);
    EXPECT_DOUBLE_EQ(value, 0.75);
    hostkit::ToUtf16("12.5", text);
    // The inverse of the cube: 12.5 / 100 = 0.125, whose cube root is 0.5.
    EXPECT_EQ(effect.controller->getParamValueByString(kSaturationId, text, value), kResultOk);
    EXPECT_DOUBLE_EQ(value, 0.5);
    hostkit::ToUtf16("on", text);
    EXPECT_EQ(effect.controller->getParamValueByString(kBypassId, text, value), kResultOk);
    EXPECT_DOUBLE_EQ(value, 1.0);
}

TEST_F(ControllerTest, ConvertsWithTheCoresShapeAndClamps) {
    EXPECT_DOUBLE_EQ(effect.controller->plainParamToNormalized(kSaturationId, 12.5), 0.5);
    EXPECT_DOUBLE_EQ(effect.controller->plainParamToNormalized(kInGainId, -100.0), 0.0);
    EXPECT_DOUBLE_EQ(effect.controller->plainParamToNormalized(kInGainId, 100.0), 1.0);
    // The host bypass is not mapped by the core's shape, so 0.3 passes through as it is and is not
    // rounded to one of its two states.
    EXPECT_DOUBLE_EQ(effect.controller->plainParamToNormalized(kHostBypassId, 0.3), 0.3);
    // Plain values follow the same shape, so the two conversions are inverse for every parameter.
    EXPECT_DOUBLE_EQ(effect.controller->normalizedParamToPlain(kSaturationId, 0.5), 12.5);
    EXPECT_DOUBLE_EQ(effect.controller->normalizedParamToPlain(12345, 0.3), 0.3);
    // The inputs stay within 0 to 1, since clamping would make anything outside come back changed.
    // The tolerance leaves room for rounding in the shape and its inverse, which need not cancel
    // to the last bit.
    for (const ParamID id : {kInGainId, kOutGainId, kSaturationId}) {
        for (const ParamValue normalized : {0.0, 0.2, 0.5, 0.93, 1.0}) {
            const ParamValue plain = effect.controller->normalizedParamToPlain(id, normalized);
            EXPECT_NEAR(effect.controller->plainParamToNormalized(id, plain), normalized, 1e-12) << id;
        }
    }

    EXPECT_EQ(effect.controller->setParamNormalized(kSaturationId, 0.5), kResultOk);
    EXPECT_DOUBLE_EQ(effect.controller->getParamNormalized(kSaturationId), 0.5);
    // An unknown id is refused on writing and reads as 0, so the 1.0 offered here must not be
    // stored.
    EXPECT_EQ(effect.controller->setParamNormalized(12345, 1.0), kResultFalse);
    EXPECT_EQ(effect.controller->getParamNormalized(12345), 0.0);
}

TEST_F(ControllerTest, OneRootUnitAndTheFactoryPresetList) {
    EXPECT_EQ(effect.units->getUnitCount(), 1);
    UnitInfo unit{};
    ASSERT_EQ(effect.units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    // The root unit's programs are the preset bank, so hosts list its names, not the parameter's values.
    EXPECT_EQ(unit.programListId, static_cast<ProgramListID>(kProgramChangeId));
    EXPECT_EQ(Text(unit.name), "Root Unit");
    EXPECT_EQ(effect.units->getUnitInfo(1, unit), kResultFalse);
    EXPECT_EQ(effect.units->getUnitInfo(-1, unit), kResultFalse);
    EXPECT_EQ(effect.units->getSelectedUnit(), kRootUnitId);

    EXPECT_EQ(effect.units->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(effect.units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, static_cast<ProgramListID>(kProgramChangeId));
    EXPECT_EQ(Text(list.name), "Factory Presets");
    EXPECT_EQ(list.programCount, kPresetCount);
    EXPECT_EQ(effect.units->getProgramListInfo(1, list), kResultFalse);

    String128 name{};
    EXPECT_EQ(effect.units->getProgramName(kProgramChangeId, 0, name), kResultOk);
    EXPECT_EQ(Text(name), "-");
    EXPECT_EQ(effect.units->getProgramName(kProgramChangeId, 1, name), kResultOk);
    EXPECT_EQ(Text(name), "empty");
    // Index 20 equals programCount, one past the list's 0 to 19, and is answered with success and
    // an empty name. The buffer still held "empty" from the call before, so this also shows that
    // it was overwritten. An unknown list id is refused instead.
    EXPECT_EQ(effect.units->getProgramName(kProgramChangeId, kPresetCount, name), kResultOk);
    EXPECT_EQ(Text(name), "");
    EXPECT_EQ(effect.units->getProgramName(7, 0, name), kResultFalse);
    EXPECT_EQ(effect.units->getProgramInfo(kProgramChangeId, 0, "x", name), kNotImplemented);
    EXPECT_EQ(effect.units->selectUnit(0), kNotImplemented);
}

TEST_F(ControllerTest, KeepsTheComponentHandlerUntilTerminate) {
    // adopt takes over the reference the new object is born with, so the count starts at 1 and the
    // numbers below are exact.
    auto handler =
        vst3::RefPtr<hostkit::RecordingComponentHandler>::adopt(new hostkit::RecordingComponentHandler());
    EXPECT_EQ(effect.controller->setComponentHandler(handler.get()), kResultOk);
    EXPECT_EQ(handler->getRefCount(), 3u); // ours, the controller's and its second-handler face
    // Terminates the component directly, then clears the flag so that the instance's state agrees.
    // The controller is still held by effect at this point, so the drop from 3 to 1 must come from
    // terminate itself and not from destruction.
    effect.component->terminate();
    effect.initialized = false;
    EXPECT_EQ(handler->getRefCount(), 1u);
}

} // namespace
} // namespace cindermill::test
