/*
 * Holds the polyphase interpolator and decimator to a plain reference built on shifted delay
 * lines, and checks which factors they accept and how long they delay a signal. Seeded noise goes
 * through the fast filter and the reference in step, for each design on each available SIMD path,
 * and the results must be equal to the last bit. Both sides keep history between calls, so they
 * have to see the same samples in the same order. The last test chains both filters and measures
 * the centre of their impulse response.
 */
#include "effect/dsp/PolyphaseFilters.h"

#include "AvailablePaths.h"
#include "ShiftingReference.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

namespace cindermill::dsp {
namespace {

// The steps are a multiple of the factor in each design below, so a frame ends on a whole round of
// phases and the next can start at the same phase again. The length counts the taps of the whole
// filter, which the phases share: 192 at factor 4 makes 48 per phase.
struct DesignCase {
    int factor;
    double cutoff;
    int length;
    int window;
    int steps; // oversampled samples per host frame
};

// The working designs of every factor, the provisional one (two phases in a chain of four steps),
// and shapes the kernels must also handle: one tap per phase, the longest phases, and factors
// below the chain's steps (which run without the kernels).
constexpr DesignCase kDesigns[] = {
    {4, 0.485 / 4, 192, kWindowKaiserBesselDerived, 4},
    {4, 0.51 / 4, 128, kWindowKaiserBesselDerived, 4},
    {2, 0.485 / 2, 96, kWindowKaiserBesselDerived, 2},
    {2, 0.51 / 2, 64, kWindowKaiserBesselDerived, 2},
    {8, 0.485 / 8, 384, kWindowKaiserBesselDerived, 8},
    {8, 0.51 / 8, 256, kWindowKaiserBesselDerived, 8},
    {2, 0.5, 25, kWindowBlackman, 4},
    {4, 0.2, 8, kWindowHann, 4},
    {4, 0.06, 512, kWindowKaiser, 4},
    {8, 0.05, 1016, kWindowKaiser, 8},
    {2, 0.2, 4, kWindowHann, 2},
    {1, 0.3, 100, kWindowBlackmanHarris, 4},
    {2, 0.3, 100, kWindowBlackmanHarris, 8},
};

// Calls of varying length, so that every kernel meets whole groups, partial groups and single
// frames, and the rings wrap many times.
constexpr int kCallFrames[] = {1, 3, 64, 7, 2, 33, 5, 64, 64, 4};

// Every path gives bit for bit what shifted delay lines give (one line per phase and channel,
// the phases read from the last to the first), across a redesign that keeps the factor.
TEST(PolyphaseFilters, InterpolatorMatchesShiftedDelayLinesOnEveryPath) {
    for (const SimdPath path : test::AvailablePaths()) {
        const ProcessKernels& kernels = KernelsFor(path);
        for (const DesignCase& c : kDesigns) {
            // Seeded anew for each design, so each path gets the same samples and a failure can be
            // repeated.
            std::mt19937_64 rng(7);
            std::uniform_real_distribution<double> sample(-1.0, 1.0);
            auto fast = std::make_unique<PolyphaseInterpolator>();
            test::ShiftingBranches reference[2];
            // The second round designs the same filter again in objects that have already run.
            // Whatever the reference does with its history at a redesign, the fast filter must
            // match.
            for (int round = 0; round < 2; ++round) {
                ASSERT_TRUE(DesignInterpolator(*fast, c.factor, c.cutoff, c.length, c.window, 3.0));
                for (auto& r : reference) {
                    r.Design(c.factor, c.cutoff, c.length, c.window, 3.0);
                }
                for (int n = 0; n < 40; ++n) {
                    // The 40 calls go through the list of lengths four times, 988 frames in a
                    // round.
                    const int frames = kCallFrames[n % std::size(kCallFrames)];
                    std::vector<double> input(2 * static_cast<std::size_t>(frames));
                    for (double& x : input) {
                        x = sample(rng);
                    }
                    std::vector<double> out(2 * static_cast<std::size_t>(frames * c.steps));
                    fast->Process(input.data(), out.data(), frames, c.steps, kernels);
                    for (int f = 0; f < frames; ++f) {
                        for (int ch = 0; ch < 2; ++ch) {
                            // Each phase takes the input sample into its own line exactly once per
                            // frame. The results are kept here because a phase may be read more
                            // than once, and filtering again at each read would shift its line too
                            // often.
                            double phases[kMaxPhases];
                            for (int p = 0; p < c.factor; ++p) {
                                phases[p] = reference[ch].Filter(p, input[2 * f + ch]);
                            }
                            // Reading runs down from the last phase and wraps: factor 2 with 4
                            // steps reads 1, 0, 1, 0, and factor 1 stays on phase 0.
                            int read = c.factor - 1;
                            for (int step = 0; step < c.steps; ++step) {
                                // The factor makes up for the level lost when one input sample is
                                // spread over that many output samples. Samples are interleaved by
                                // channel, hence the index of twice the step plus the channel.
                                ASSERT_EQ(out[2 * (c.steps * f + step) + ch], phases[read] * c.factor)
                                    << SimdPathName(path) << " L " << c.factor << " T " << fast->Taps();
                                read = (read == 0 ? c.factor : read) - 1;
                            }
                        }
                    }
                }
            }
        }
    }
}

// Here each oversampled sample goes to one phase only, and the outputs of all steps of a frame add
// up to one host sample.
TEST(PolyphaseFilters, DecimatorMatchesShiftedDelayLinesOnEveryPath) {
    for (const SimdPath path : test::AvailablePaths()) {
        const ProcessKernels& kernels = KernelsFor(path);
        for (const DesignCase& c : kDesigns) {
            std::mt19937_64 rng(11);
            std::uniform_real_distribution<double> sample(-4.0, 4.0);
            auto fast = std::make_unique<PolyphaseDecimator>();
            test::ShiftingBranches reference[2];
            for (int round = 0; round < 2; ++round) {
                ASSERT_TRUE(DesignDecimator(*fast, c.factor, c.cutoff, c.length, c.window, 3.0));
                for (auto& r : reference) {
                    r.Design(c.factor, c.cutoff, c.length, c.window, 3.0);
                }
                for (int n = 0; n < 40; ++n) {
                    const int frames = kCallFrames[n % std::size(kCallFrames)];
                    std::vector<double> in(2 * static_cast<std::size_t>(frames * c.steps));
                    for (double& x : in) {
                        x = sample(rng);
                    }
                    std::vector<double> out(2 * static_cast<std::size_t>(frames));
                    fast->Process(in.data(), out.data(), frames, c.steps, kernels);
                    for (int f = 0; f < frames; ++f) {
                        for (int ch = 0; ch < 2; ++ch) {
                            // The sum has to be built from the first step to the last, since
                            // floating-point addition in another order can round differently and
                            // the comparison allows no difference.
                            double expected = 0.0;
                            for (int step = 0; step < c.steps; ++step) {
                                // With factor 2 and 4 steps the phases go 0, 1, 0, 1, so each line
                                // takes two new samples per frame, unlike in the interpolator,
                                // where it takes one.
                                expected +=
                                    reference[ch].Filter(step % c.factor, in[2 * (c.steps * f + step) + ch]);
                            }
                            ASSERT_EQ(out[2 * f + ch], expected)
                                << SimdPathName(path) << " L " << c.factor << " T " << fast->Taps();
                        }
                    }
                }
            }
        }
    }
}

TEST(PolyphaseFilters, RefuseFactorsThatDoNotDivideAFrame) {
    auto up = std::make_unique<PolyphaseInterpolator>();
    auto down = std::make_unique<PolyphaseDecimator>();
    // Valid designs come first, so that the checks at the end can tell whether a refused call
    // changed anything.
    ASSERT_TRUE(DesignInterpolator(*up, 4, 0.1, 128, kWindowBlackman, 1.0));
    ASSERT_TRUE(DesignDecimator(*down, 4, 0.1, 192, kWindowBlackman, 1.0));
    for (int factor : {3, 5, 6, 7}) {
        EXPECT_FALSE(DesignInterpolator(*up, factor, 0.1, 64, kWindowBlackman, 1.0)) << factor;
        EXPECT_FALSE(DesignDecimator(*down, factor, 0.1, 64, kWindowBlackman, 1.0)) << factor;
    }
    // A refusal must leave the earlier design whole: still factor 4 and length 128, and 192 / 4 =
    // 48 taps in the decimator, not the values of a call asking for length 64.
    EXPECT_EQ(up->Factor(), 4u);
    EXPECT_EQ(up->Length(), 128u);
    EXPECT_EQ(down->Taps(), 48u);
}

// The delay the engine compensates follows from the design lengths: an impulse through a
// linear chain of these filters (phases read as the engine reads them) has its centre there.
TEST(PolyphaseFilters, ChainDelayIsTheCentreOfTheChainsImpulseResponse) {
    const struct {
        int factor, interpolatorLength, decimatorLength;
    } cases[] = {{4, 128, 192}, {4, 64, 96}, {4, 132, 200}, {2, 64, 96}, {8, 256, 384}};
    for (const auto& c : cases) {
        auto up = std::make_unique<PolyphaseInterpolator>();
        auto down = std::make_unique<PolyphaseDecimator>();
        ASSERT_TRUE(DesignInterpolator(*up, c.factor, 0.51 / c.factor, c.interpolatorLength,
                                       kWindowKaiserBesselDerived, 4.0));
        ASSERT_TRUE(DesignDecimator(*down, c.factor, 0.485 / c.factor, c.decimatorLength,
                                    kWindowKaiserBesselDerived, 4.0));
        // The chain's response spans about the sum of both lengths divided by the factor, at most
        // (132 + 200) / 4 = 83 frames here, so 256 frames take in its whole tail.
        constexpr int kFrames = 256;
        double energy = 0.0, moment = 0.0;
        for (int n = 0; n < kFrames; ++n) {
            // The impulse goes into the left channel alone, and only that channel is measured.
            const double input[2] = {n == 0 ? 1.0 : 0.0, 0.0};
            double steps[2 * kMaxStepsPerFrame];
            double output[2];
            // One path is enough here, as the tests above hold the available paths to the same
            // bits.
            up->Process(input, steps, 1, c.factor, KernelsFor(SimdPath::kSse2));
            down->Process(steps, output, 1, c.factor, KernelsFor(SimdPath::kSse2));
            // Each frame counts by its energy, so the quotient is the centre of the response and
            // may fall between frames: equal energy at 39 and 40 gives 39.5, which looking for the
            // largest sample could not show.
            energy += output[0] * output[0];
            moment += n * output[0] * output[0];
        }
        EXPECT_NEAR(moment / energy, ChainDelay(up->Length(), down->Length(), c.factor), 0.1)
            << c.factor << ": " << c.interpolatorLength << "/" << c.decimatorLength;
    }
}

} // namespace
} // namespace cindermill::dsp
