#include "TestEffect.h"
#include "core/IBypassDelayLine.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace cindermill::test {
namespace {

// The obvious per-frame form of the delay line, to compare the block-wise one against.
struct ReferenceDelay {
    ReferenceDelay(int channels, int length)
        : ring(channels, std::vector<double>(length, 0.0)), delay(length) {}
    void Run(std::vector<std::vector<double>>& in, std::vector<std::vector<double>>& out, int frames) {
        for (int f = 0; f < frames; ++f) {
            for (std::size_t j = 0; j < ring.size(); ++j) {
                const double sample = in[j][f];
                out[j][f] = ring[j][position];
                ring[j][position] = sample;
            }
            position = (position + 1) % delay;
        }
    }
    std::vector<std::vector<double>> ring;
    int delay;
    int position = 0;
};

TEST(BypassTest, DelayLineMatchesThePerFrameFormAcrossBlocks) {
    const struct {
        int delay;
        bool shared;
        std::vector<int> blocks;
    } cases[] = {
        {3, false, {1, 2, 3, 4, 7, 1}},
        {5, true, {5, 5, 11, 2}},
        {512, true, {100, 700, 3, 512, 1024}},
    };
    std::mt19937 random(7);
    std::uniform_real_distribution<double> sample(-1.0, 1.0);
    for (const auto& c : cases) {
        IBypassDelayLine line(2, 2, c.delay);
        ReferenceDelay reference(2, c.delay);
        for (int frames : c.blocks) {
            std::vector<std::vector<double>> in(2, std::vector<double>(frames));
            for (auto& channel : in) {
                for (double& s : channel) {
                    s = sample(random);
                }
            }
            std::vector<std::vector<double>> expected(2, std::vector<double>(frames));
            auto referenceIn = in;
            reference.Run(referenceIn, expected, frames);

            std::vector<std::vector<double>> separate(2, std::vector<double>(frames));
            auto& out = c.shared ? in : separate;
            double* inPtrs[2] = {in[0].data(), in[1].data()};
            double* outPtrs[2] = {out[0].data(), out[1].data()};
            line.Run(inPtrs, outPtrs, frames);
            EXPECT_EQ(out, expected) << "delay " << c.delay << " block " << frames;
        }
    }
}

TEST(BypassTest, DelayLineLeavesChannelsBeyondTheOutputsAlone) {
    IBypassDelayLine line(2, 1, 2);
    std::vector<double> in0 = {1, 2, 3}, in1 = {4, 5, 6}, out0(3, -1.0);
    double* inputs[2] = {in0.data(), in1.data()};
    double* outputs[1] = {out0.data()};
    line.Run(inputs, outputs, 3);
    EXPECT_EQ(out0, (std::vector<double>{0, 0, 1}));
    EXPECT_EQ(in1, (std::vector<double>{4, 5, 6}));
}

// Bypassed plug-in with the saturator's latency, fed by a 64-bit host that uses one buffer per channel
// for input and output.
class BypassedEffectTest : public ::testing::Test {
protected:
    BypassedEffectTest() : effect(MakeConfig()) {
        effect.ConnectInputs(0, 2, true);
        effect.ConnectOutputs(0, 2, true);
        effect.CreateBypassDelayLine();
        effect.SetMaxBlockSize(kBlock);
    }
    // Runs frames samples counting up from next, in place, through PassThroughBlock (or RunBlock);
    // returns the outputs of channel 0.
    std::vector<double> RunInPlace(int frames, bool switching = false) {
        std::vector<double> left(frames), right(frames);
        for (int k = 0; k < frames; ++k) {
            left[k] = static_cast<double>(next + k);
            right[k] = -static_cast<double>(next + k);
        }
        next += frames;
        double* buffers[2] = {left.data(), right.data()};
        effect.AttachDoubleInputs(0, 2, buffers);
        effect.AttachDoubleOutputs(0, 2, buffers);
        EXPECT_TRUE(switching ? effect.RunBlock(frames, ISampleFormat::kFloat64)
                              : effect.PassThroughBlock(frames, ISampleFormat::kFloat64));
        for (int k = 0; k < frames; ++k) {
            EXPECT_EQ(right[k], -left[k]);
        }
        return left;
    }
    static constexpr int kBlock = 1024;
    HostlessEffect effect;
    int next = 1;
};

TEST_F(BypassedEffectTest, DelaysByTheLatencyAcrossBlocks) {
    std::vector<double> all;
    for (int frames : {300, 1000, 24, 512}) {
        const auto out = RunInPlace(frames);
        all.insert(all.end(), out.begin(), out.end());
    }
    for (std::size_t n = 0; n < all.size(); ++n) {
        const double expected = n < 512 ? 0.0 : static_cast<double>(n - 512 + 1);
        ASSERT_EQ(all[n], expected) << n;
    }
}

// A latency the effect sets while running moves the bypass line at once (its ring starts from silence), is
// limited to the configured largest, and reaches the host only when the core flushes its reports.
TEST_F(BypassedEffectTest, ALatencyFromTheEffectMovesTheLineAndIsReportedOnFlush) {
    RunInPlace(600);
    effect.SetLatencyFromEffect(39);
    EXPECT_EQ(effect.GetLatency(), 39);
    EXPECT_EQ(effect.latencyReports, 0);
    const auto out = RunInPlace(100); // fed 601..700
    for (int n = 0; n < 100; ++n) {
        ASSERT_EQ(out[static_cast<std::size_t>(n)], n < 39 ? 0.0 : 601.0 + n - 39) << n;
    }
    effect.FlushLatencyReport();
    effect.FlushLatencyReport();
    EXPECT_EQ(effect.latencyReports, 1);
    effect.SetLatencyFromEffect(39); // no change, no report
    effect.SetLatencyFromEffect(5000);
    EXPECT_EQ(effect.GetLatency(), 512);
    effect.FlushHostReports();
    EXPECT_EQ(effect.latencyReports, 2);
}

TEST_F(BypassedEffectTest, ResumingBypassReplaysTheLastSamplesFed) {
    RunInPlace(1000); // fed 1..1000
    next = 5000;      // processing without bypass does not feed the line
    const auto out = RunInPlace(512);
    EXPECT_EQ(out.front(), 489.0);
    EXPECT_EQ(out.back(), 1000.0);
}

// The bindings' path: the line is fed in every block, so each switch blends the effect's output (here the
// core's copy) with the recent input, linearly over 441 samples at 44100 Hz, and nothing stale comes out.
// Once only the dry signal is heard the effect rests; when the bypass goes off the dry signal plays on for
// twice the latency before the blend back begins. A bypass set before the first block applies at once.
TEST(BypassTest, RunBlockFeedsTheLineInEveryBlockAndCrossfades) {
    constexpr int kBlock = 1024;
    // An effect that copies its inputs and counts its blocks and resumptions.
    struct Counting final : IEffect {
        explicit Counting(IEffectBase& owner) : core(owner) {}
        void ProcessDoubleBlock(const double* const* inputs, double* const* outputs, int frames) override {
            ++blocks;
            core.CopyInputsToOutputs(inputs, outputs, frames);
        }
        bool SaveState(IStateChunk& chunk) override { return core.SerializeParams(chunk); }
        int LoadState(const IStateChunk& chunk, int position) override {
            return core.UnserializeParams(chunk, position);
        }
        void OnResumeAfterBypass() override { ++resumed; }
        IEffectBase& core;
        int blocks = 0;
        int resumed = 0;
    };
    struct Resting : HostlessEffect {
        explicit Resting(const IEffectConfig& config) : HostlessEffect(config) {
            auto effect = std::make_unique<Counting>(*this);
            counting = effect.get();
            AttachEffect(std::move(effect));
        }
        Counting* counting = nullptr;
    };
    constexpr int kFade = 441;
    constexpr int kHold = 1024;
    Resting resting(MakeConfig());
    resting.ConnectInputs(0, 2, true);
    resting.ConnectOutputs(0, 2, true);
    resting.CreateBypassDelayLine();
    resting.SetMaxBlockSize(kBlock);
    int next = 1;
    const auto run = [&resting, &next](int frames) {
        std::vector<double> left(static_cast<std::size_t>(frames)), right(left.size());
        for (int k = 0; k < frames; ++k) {
            left[k] = next + k;
            right[k] = -left[k];
        }
        next += frames;
        double* buffers[2] = {left.data(), right.data()};
        resting.AttachDoubleInputs(0, 2, buffers);
        resting.AttachDoubleOutputs(0, 2, buffers);
        EXPECT_TRUE(resting.RunBlock(frames, ISampleFormat::kFloat64));
        return left;
    };

    resting.SetBypassed(true);
    for (int n = 0; const double out : run(1000)) {
        ASSERT_EQ(out, n < 512 ? 0.0 : n - 512 + 1.0) << n;
        ++n;
    }
    EXPECT_EQ(resting.counting->blocks, 0); // nothing but the dry signal was heard
    for (const bool bypassed : {false, true, false}) {
        SCOPED_TRACE(bypassed);
        resting.SetBypassed(bypassed);
        const int first = next;
        std::vector<double> out;
        for (int block = 0; block < 2; ++block) {
            const std::vector<double> part = run(kBlock);
            out.insert(out.end(), part.begin(), part.end());
        }
        for (int k = 0; k < 2 * kBlock; ++k) {
            const double input = first + k;
            const double delayed = input - 512;
            const int steps = bypassed ? k + 1 : k + 1 - kHold;
            const double weight = std::clamp(steps, 0, kFade) / static_cast<double>(kFade);
            const double dry = bypassed ? weight : 1.0 - weight;
            ASSERT_NEAR(out[k], input * (1.0 - dry) + delayed * dry, 1e-9) << k;
            if (steps >= kFade) {
                ASSERT_EQ(out[k], bypassed ? delayed : input) << k;
            }
        }
    }
    EXPECT_EQ(resting.counting->resumed, 2);
    const int blocks = resting.counting->blocks;
    resting.SetBypassed(true);
    run(kBlock);
    run(kBlock);
    EXPECT_EQ(resting.counting->blocks, blocks + 1); // the crossfade's block, then rest
}

TEST_F(BypassedEffectTest, WithoutLatencyOutputsEqualInputs) {
    effect.SetLatencyFromEffect(0);
    effect.FlushLatencyReport();
    EXPECT_EQ(effect.GetLatency(), 0);
    const auto out = RunInPlace(64);
    EXPECT_EQ(out.front(), 1.0);
    EXPECT_EQ(out.back(), 64.0);

    effect.SetLatencyFromEffect(4); // a new latency starts from a zeroed line
    effect.FlushLatencyReport();
    EXPECT_EQ(effect.GetBypassDelayLine()->Delay(), 4);
    const auto delayed = RunInPlace(6);
    EXPECT_EQ(delayed, (std::vector<double>{0, 0, 0, 0, 65, 66}));
}

} // namespace
} // namespace cindermill::test
