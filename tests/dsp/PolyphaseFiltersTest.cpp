#include "effect/dsp/PolyphaseFilters.h"

#include "ShiftingReference.h"

#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace cindermill::dsp {
namespace {

struct DesignCase {
    int factor;
    double cutoff;
    int length;
    int window;
};

constexpr DesignCase kDesigns[] = {
    {2, 0.5, 25, kWindowBlackman},
    {4, 0.485 / 4, 192, kWindowKaiserBesselDerived},
    {4, 0.51 / 4, 128, kWindowKaiserBesselDerived},
    {3, 0.15, 40, kWindowHann},
    {8, 0.06, 1016, kWindowKaiser},
    {1, 0.3, 100, kWindowBlackmanHarris},
};

// The ring-buffer kernels give bit for bit what shifted delay lines give, over more samples
// than the ring holds, and across a redesign that keeps the length.
TEST(PolyphaseKernels, InterpolatorMatchesShiftedDelayLines) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> sample(-1.0, 1.0);
    for (const DesignCase& c : kDesigns) {
        auto fast = std::make_unique<PolyphaseInterpolator>();
        test::ShiftingBranches reference;
        for (int round = 0; round < 2; ++round) {
            DesignInterpolator(*fast, c.factor, c.cutoff, c.length, c.window, 3.0);
            reference.Design(c.factor, c.cutoff, c.length, c.window, 3.0);
            for (int n = 0; n < 700; ++n) {
                const double x = sample(rng);
                InterpolatorPush(*fast, x);
                ASSERT_EQ(fast->mReadIndex, static_cast<std::uint32_t>(c.factor - 1));
                for (int p = 0; p < c.factor; ++p) {
                    ASSERT_EQ(fast->mPhaseOutputs[p], reference.Filter(p, x))
                        << "L " << c.factor << " n " << n;
                }
            }
        }
    }
}

TEST(PolyphaseKernels, DecimatorMatchesShiftedDelayLines) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> sample(-4.0, 4.0);
    for (const DesignCase& c : kDesigns) {
        auto fast = std::make_unique<PolyphaseDecimator>();
        test::ShiftingBranches reference;
        for (int round = 0; round < 2; ++round) {
            DesignDecimator(*fast, c.factor, c.cutoff, c.length, c.window, 3.0);
            reference.Design(c.factor, c.cutoff, c.length, c.window, 3.0);
            // Groups of one and of two rounds of L samples each, as the engine feeds them.
            for (int n = 0; n < 400; ++n) {
                const std::uint32_t count = static_cast<std::uint32_t>(c.factor * (1 + n % 2));
                double block[16];
                double expected = fast->mAccumulator;
                for (std::uint32_t j = 0; j < count; ++j) {
                    block[j] = sample(rng);
                    expected += reference.Filter(static_cast<int>(j % static_cast<std::uint32_t>(c.factor)),
                                                 block[j]);
                }
                DecimatorPush(*fast, block, count);
                ASSERT_EQ(fast->mAccumulator, expected) << "L " << c.factor << " n " << n;
                ASSERT_EQ(fast->mPhaseCounter, 0u);
                fast->mAccumulator = 0.0;
            }
        }
    }
}

// The two-channel kernels give exactly what the single-channel ones give.
TEST(PolyphaseKernels, ChannelPairsMatchSingleChannels) {
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> sample(-1.0, 1.0);
    auto up = std::make_unique<PolyphaseInterpolator[]>(4);
    auto down = std::make_unique<PolyphaseDecimator[]>(4);
    for (int i = 0; i < 4; ++i) {
        DesignInterpolator(up[i], 4, 0.51 / 4, 128, kWindowKaiserBesselDerived, 4.0);
        DesignDecimator(down[i], 4, 0.485 / 4, 192, kWindowKaiserBesselDerived, 4.0);
    }
    for (int n = 0; n < 600; ++n) {
        const double left = sample(rng), right = sample(rng);
        InterpolatorPushPair(up[0], up[1], left, right);
        InterpolatorPush(up[2], left);
        InterpolatorPush(up[3], right);
        for (int p = 0; p < 4; ++p) {
            ASSERT_EQ(up[0].mPhaseOutputs[p], up[2].mPhaseOutputs[p]);
            ASSERT_EQ(up[1].mPhaseOutputs[p], up[3].mPhaseOutputs[p]);
        }
        double blockLeft[4], blockRight[4];
        for (int j = 0; j < 4; ++j) {
            blockLeft[j] = sample(rng);
            blockRight[j] = sample(rng);
        }
        DecimatorPushPair(down[0], down[1], blockLeft, blockRight, 4);
        DecimatorPush(down[2], blockLeft, 4);
        DecimatorPush(down[3], blockRight, 4);
        ASSERT_EQ(down[0].mAccumulator, down[2].mAccumulator) << n;
        ASSERT_EQ(down[1].mAccumulator, down[3].mAccumulator) << n;
    }
}

} // namespace
} // namespace cindermill::dsp
