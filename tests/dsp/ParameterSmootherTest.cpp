// Smoothed settings: a ramp ends exactly on its target and a new target starts from where the value is;
// in the engine a jump of a gain or of the saturation is heard as a ramp without a step beyond what the
// signal itself makes, the same whatever the block sizes, and a change before anything was heard applies
// at once.

#include "effect/dsp/ParameterSmoother.h"

#include "effect/dsp/SaturatorEngine.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <numbers>
#include <vector>

namespace cindermill::dsp {
namespace {

constexpr double kRate = 48000.0;

TEST(ParameterSmoother, RampsStraightOntoItsTargetAndTurnsWhereItIs) {
    ParameterSmoother s;
    s.SetSampleRate(kRate);
    s.Jump(1.0);
    EXPECT_FALSE(s.Ramping());
    s.SetTarget(3.0);
    double previous = 1.0;
    for (int i = 0; i < 479; ++i) {
        const double v = s.Next();
        ASSERT_NEAR(v - previous, 2.0 / 480, 1e-12) << i;
        previous = v;
    }
    EXPECT_EQ(s.Next(), 3.0); // the 480th sample lands exactly on the target
    EXPECT_FALSE(s.Ramping());
    s.SetTarget(0.0);
    for (int i = 0; i < 100; ++i) {
        s.Next();
    }
    const double here = s.Value();
    s.SetTarget(2.0); // turns around from where it is, without a jump
    EXPECT_NEAR(s.Next(), here + (2.0 - here) / 480, 1e-12);
}

std::vector<double> Sine(int frames, double amplitude = 0.3) {
    std::vector<double> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        s[static_cast<std::size_t>(i)] = amplitude * std::sin(2.0 * std::numbers::pi * 440.0 * i / kRate);
    }
    return s;
}

std::unique_ptr<SaturatorEngine> MakeEngine(double mode) {
    auto e = std::make_unique<SaturatorEngine>();
    e->Reset(kRate);
    e->SetBypass(false);
    e->SetMode(mode);
    e->SetSaturationPercent(50.0);
    return e;
}

// Plays signal through e in blocks of `block`, calling change(e) once at frame `at`; the left output.
template <typename Change>
std::vector<double> Play(SaturatorEngine& e, const std::vector<double>& signal, int block, int at,
                         Change change) {
    std::vector<double> left = signal, right = signal;
    for (int start = 0; start < static_cast<int>(signal.size());) {
        int n = std::min(block, static_cast<int>(signal.size()) - start);
        if (start < at) {
            n = std::min(n, at - start);
        }
        if (start == at) {
            change(e);
        }
        double* io[2] = {left.data() + start, right.data() + start};
        e.ProcessBlock(io, io, n);
        start += n;
    }
    return left;
}

double LargestStep(const std::vector<double>& x, int from, int to) {
    double step = 0.0;
    for (int i = from; i < to; ++i) {
        step = std::max(step, std::abs(x[static_cast<std::size_t>(i)] - x[static_cast<std::size_t>(i - 1)]));
    }
    return step;
}

TEST(ParameterSmoother, AnOutGainJumpStepsNoMoreThanTheSignalAtTheNewLevel) {
    constexpr int kAt = 20000;
    constexpr int kFrames = 30000;
    const std::vector<double> sine = Sine(kFrames);
    for (const double mode : {0.0, 3.0}) {
        auto e = MakeEngine(mode);
        e->SetOutputGainDb(-24.0);
        const auto out = Play(*e, sine, 512, kAt, [](SaturatorEngine& x) { x.SetOutputGainDb(24.0); });
        const double atNewLevel = LargestStep(out, kAt + 2000, kFrames);
        EXPECT_LE(LargestStep(out, kAt, kAt + 2000), 1.01 * atNewLevel) << "mode " << mode;
        EXPECT_LE(LargestStep(out, kAt - 2000, kAt), 0.02 * atNewLevel); // the quiet level before
    }
}

TEST(ParameterSmoother, RampsAreTheSameWhateverTheBlocks) {
    constexpr int kAt = 6000;
    const std::vector<double> sine = Sine(12000);
    const auto change = [](SaturatorEngine& x) {
        x.SetSaturationPercent(100.0);
        x.SetInputGainDb(12.0);
        x.SetOutputGainDb(-6.0);
    };
    auto whole = MakeEngine(2.0);
    const auto reference = Play(*whole, sine, 4096, kAt, change);
    for (const int block : {1, 7, 64, 333}) {
        auto e = MakeEngine(2.0);
        EXPECT_EQ(Play(*e, sine, block, kAt, change), reference) << block;
    }
}

TEST(ParameterSmoother, ASaturationJumpNeitherClicksNorDropsOut) {
    constexpr int kAt = 20000;
    constexpr int kFrames = 30000;
    const std::vector<double> sine = Sine(kFrames);
    for (const double mode : {0.0, 1.0, 2.0, 3.0}) {
        for (const auto& [from, to] : {std::pair{0.0, 100.0}, std::pair{100.0, 0.0}}) {
            auto e = MakeEngine(mode);
            e->SetSaturationPercent(from);
            const auto out =
                Play(*e, sine, 100, kAt, [to = to](SaturatorEngine& x) { x.SetSaturationPercent(to); });
            const double steady =
                std::max(LargestStep(out, kAt - 4000, kAt), LargestStep(out, kAt + 2000, kFrames));
            EXPECT_LE(LargestStep(out, kAt, kAt + 2000), 1.5 * steady) << "mode " << mode << " from " << from;
        }
    }
}

TEST(ParameterSmoother, BeforeAnythingIsHeardAChangeAppliesAtOnce) {
    const std::vector<double> sine = Sine(4000);
    auto set = MakeEngine(1.0);
    set->SetInputGainDb(6.0);
    set->SetOutputGainDb(-3.0);
    set->SetSaturationPercent(80.0);
    EXPECT_FALSE(set->Smoothing());
    auto direct = MakeEngine(1.0);
    direct->SetSaturationPercent(80.0);
    direct->SetOutputGainDb(-3.0);
    direct->SetInputGainDb(6.0);
    EXPECT_EQ(Play(*set, sine, 512, -1, [](SaturatorEngine&) {}),
              Play(*direct, sine, 512, -1, [](SaturatorEngine&) {}));
    set->SetOutputGainDb(0.0); // now something was heard: this one ramps
    EXPECT_TRUE(set->Smoothing());
}

} // namespace
} // namespace cindermill::dsp
