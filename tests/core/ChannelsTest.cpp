/*
 * Checks how an effect turns its channel text into legal layouts and how its channels behave when
 * attached to host buffers, cut off from them or given null ones. The processing tests follow a
 * binding's path: set the block size, connect channels, attach buffers, then process or pass
 * through. Buffers are pre-filled with values the signal doesn't contain, so an untouched sample
 * can be told from a written zero. Further tests cover the block size limit and the absence of
 * allocations while processing.
 */
#include "TestEffect.h"
#include "tests/support/AllocationCounter.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace cindermill::test {
namespace {

TEST(ChannelsTest, ChannelTextGivesPairsChannelsAndLegalIO) {
    // A count of -1 leaves that side open: with "1-1 2-2", -1 inputs and 2 outputs is legal
    // because one pair has 2 outputs.
    struct Legal {
        int inputs, outputs;
        bool legal;
    };
    // The channel totals are the largest count on each side over all pairs, so "1-2 2-1" has 2 and
    // 2 although 2-2 itself isn't legal. Unreadable text falls back to zeros: "x-1" gives 0-0, "3"
    // gives 3-0, and an empty text still yields one pair.
    const struct {
        const char* text;
        std::vector<std::array<int, 2>> pairs;
        int inputs, outputs;
        std::vector<Legal> legal;
    } cases[] = {
        {"1-1 2-2",
         {{1, 1}, {2, 2}},
         2,
         2,
         {{1, 1, true}, {2, 2, true}, {1, 2, false}, {2, 1, false}, {-1, 2, true}}},
        {"2-2", {{2, 2}}, 2, 2, {{2, 2, true}, {1, 1, false}, {-1, -1, true}}},
        {"1-2 2-1", {{1, 2}, {2, 1}}, 2, 2, {{2, 2, false}, {1, 2, true}, {2, 1, true}, {2, -1, true}}},
        {"1-2", {{1, 2}}, 1, 2, {{1, 2, true}}},
        {"x-1 3", {{0, 0}, {3, 0}}, 3, 0, {{0, 0, true}, {3, 0, true}, {3, 3, false}}},
        {"", {{0, 0}}, 0, 0, {{0, 0, true}}},
    };
    for (const auto& c : cases) {
        HostlessEffect effect(MakeConfig(c.text));
        // This one is an ASSERT because the loop below indexes the effect's pairs by the expected
        // count and would run past the end of a shorter list.
        ASSERT_EQ(effect.GetChannelPairs().size(), c.pairs.size()) << c.text;
        for (std::size_t i = 0; i < c.pairs.size(); ++i) {
            EXPECT_EQ(effect.GetChannelPairs()[i].inputs, c.pairs[i][0]) << c.text;
            EXPECT_EQ(effect.GetChannelPairs()[i].outputs, c.pairs[i][1]) << c.text;
        }
        EXPECT_EQ(effect.NumInputChannels(), c.inputs) << c.text;
        EXPECT_EQ(effect.NumOutputChannels(), c.outputs) << c.text;
        for (const Legal& l : c.legal) {
            EXPECT_EQ(effect.LegalIO(l.inputs, l.outputs), l.legal)
                << c.text << " " << l.inputs << "-" << l.outputs;
        }
    }
}

// A 32-bit host with its own buffers, attached to an effect the way the binding does it.
struct FloatHost {
    // The pointers are taken once, here. Tests may change the samples later but must keep each
    // buffer's length, or the pointers could go stale. Outputs start at -9 to reveal samples that
    // were never written.
    explicit FloatHost(int channelsIn, int channelsOut, int frames)
        : in(channelsIn, std::vector<float>(frames)), out(channelsOut, std::vector<float>(frames, -9.0f)) {
        for (auto& b : in) {
            inPtrs.push_back(b.data());
        }
        for (auto& b : out) {
            outPtrs.push_back(b.data());
        }
    }
    // The block is processed even if attaching the inputs failed, and the result is true only when
    // both steps succeed. Inputs take the frame count because their samples are converted on
    // attaching.
    bool Run(IEffectBase& effect, int frames, bool bypassed = false) {
        const bool attached = effect.AttachFloatInputs(0, effect.NumInputChannels(), inPtrs.data(), frames);
        effect.AttachFloatOutputs(0, effect.NumOutputChannels(), outPtrs.data());
        const bool processed = bypassed ? effect.PassThroughBlock(frames) : effect.ProcessBlock(frames);
        return attached && processed;
    }
    std::vector<std::vector<float>> in, out;
    std::vector<const float*> inPtrs;
    std::vector<float*> outPtrs;
};

TEST(ChannelsTest, DefaultCopyFillsMatchingOutputsAndZeroesTheRest) {
    HostlessEffect effect(MakeConfig("1-2"));
    effect.ConnectInputs(0, 1, true);
    effect.ConnectOutputs(0, 2, true);
    effect.SetMaxBlockSize(8);
    FloatHost host(1, 2, 8);
    for (int k = 0; k < 8; ++k) {
        // Multiples of 0.25 are exact in float and double, so the trip through 64 bits and back
        // can be compared for equality.
        host.in[0][k] = 0.25f * k;
    }
    ASSERT_TRUE(host.Run(effect, 8));
    EXPECT_EQ(host.out[0], host.in[0]);
    EXPECT_EQ(host.out[1], std::vector<float>(8, 0.0f));

    // The 32-bit twin behaves alike.
    std::vector<std::vector<float>> out(2, std::vector<float>(8, 9.0f));
    // Calls the 32-bit processing directly with its own pointers, past the attached buffers. The
    // outputs start at 9, so the zeros in channel 1 have to be written.
    float* outPtrs[2] = {out[0].data(), out[1].data()};
    effect.ProcessFloatBlock(host.inPtrs.data(), outPtrs, 8);
    EXPECT_EQ(out[0], host.in[0]);
    EXPECT_EQ(out[1], std::vector<float>(8, 0.0f));
}

TEST(ChannelsTest, DisconnectedInputsReadSilenceEveryBlock) {
    HostlessEffect effect(MakeConfig());
    effect.SetMaxBlockSize(4);
    effect.ConnectInputs(0, 2, true);
    effect.ConnectOutputs(0, 2, true);
    FloatHost host(2, 2, 4);
    // Leaves 1 to 4 in the scratch of input 1 after the first block, so silence later on can't be
    // a leftover of an empty buffer.
    host.in[1] = {1.0f, 2.0f, 3.0f, 4.0f};
    ASSERT_TRUE(host.Run(effect, 4));

    // Input 1 disconnected: it reads silence from its scratch, not what was last converted into it, and
    // the host buffer of output 1 is no longer written.
    effect.ConnectInputs(1, 1, false);
    effect.ConnectOutputs(1, 1, false);
    // The first block wrote to this buffer, so the marker is set again before checking that a
    // disconnected output leaves it alone.
    host.out[1].assign(4, -9.0f);
    ASSERT_TRUE(host.Run(effect, 4));
    EXPECT_EQ(effect.GetInputData()[1], effect.GetInputChannel(1)->scratch.data());
    EXPECT_EQ(effect.GetInputData()[1][3], 0.0);
    EXPECT_EQ(effect.GetOutputData()[1][3], 0.0);
    EXPECT_EQ(host.out[1], std::vector<float>(4, -9.0f));

    // The same in 64 bits, after a block that converted samples into the scratch.
    effect.ConnectInputs(1, 1, true);
    ASSERT_TRUE(host.Run(effect, 4));
    // Shows that the scratch holds samples again; otherwise the zero expected after the next
    // disconnect would prove nothing.
    EXPECT_EQ(effect.GetInputData()[1][3], 4.0);
    effect.ConnectInputs(1, 1, false);
    std::vector<double> wide(4, 0.5);
    // One pointer for two channels is deliberate: input 1 is disconnected, so its entry must not
    // be read from this array.
    double* wideBuffers[1] = {wide.data()};
    effect.AttachDoubleInputs(0, 2, wideBuffers);
    // A connected 64-bit input is used in place: the slot points to the host's memory, not to the
    // scratch.
    EXPECT_EQ(effect.GetInputData()[0], wide.data());
    EXPECT_EQ(effect.GetInputData()[1][3], 0.0);
    // Given the block's length, the samples the block reads are silenced.
    effect.ConnectInputs(1, 1, true);
    ASSERT_TRUE(host.Run(effect, 4));
    effect.ConnectInputs(1, 1, false);
    // With a length of 3 only the first three samples are promised to be silent, so the fourth
    // isn't checked.
    effect.AttachDoubleInputs(0, 2, wideBuffers, 3);
    EXPECT_EQ(std::vector<double>(effect.GetInputData()[1], effect.GetInputData()[1] + 3),
              std::vector<double>(3, 0.0));

    // The same size keeps the scratch contents; a new size clears them and the slots follow.
    effect.GetInputChannel(1)->scratch[2] = 7.0;
    effect.SetMaxBlockSize(4);
    EXPECT_EQ(effect.GetInputData()[1][2], 7.0);
    // Growing from 4 to 6 may move the scratch memory, so the slot must be pointed at it anew; a
    // stale pointer would fail the next check.
    effect.SetMaxBlockSize(6);
    EXPECT_EQ(effect.GetBlockSize(), 6);
    EXPECT_EQ(effect.GetInputData()[1], effect.GetInputChannel(1)->scratch.data());
    EXPECT_EQ(std::vector<double>(effect.GetInputData()[1], effect.GetInputData()[1] + 6),
              std::vector<double>(6, 0.0));
}

TEST(ChannelsTest, NullHostBuffersGiveSilence) {
    HostlessEffect effect(MakeConfig());
    effect.SetMaxBlockSize(4);
    effect.ConnectInputs(0, 2, true);
    effect.ConnectOutputs(0, 2, true);
    // Plants 5s in the scratch so that silence has to be produced for the null input. The length
    // stays 4, matching the block size.
    effect.GetInputChannel(0)->scratch.assign(4, 5.0);
    const float* inputs[2] = {nullptr, nullptr};
    std::vector<float> out(4, -9.0f);
    // Output 1 is connected but has no buffer, so processing must also cope with a null
    // destination.
    float* outputs[2] = {out.data(), nullptr};
    ASSERT_TRUE(effect.AttachFloatInputs(0, 2, inputs, 4));
    effect.AttachFloatOutputs(0, 2, outputs);
    ASSERT_TRUE(effect.ProcessBlock(4));
    EXPECT_EQ(out, std::vector<float>(4, 0.0f));
}

TEST(ChannelsTest, BlocksLongerThanTheBlockSizeAreRefused) {
    HostlessEffect effect(MakeConfig());
    ASSERT_TRUE(effect.CreateBypassDelayLine());
    effect.SetMaxBlockSize(16);
    effect.ConnectInputs(0, 2, true);
    effect.ConnectOutputs(0, 2, false); // outputs write into their 16-sample scratch
    // The host buffers hold 64 samples, so the longest block tried fits them and only the
    // 16-sample scratch sets the limit.
    FloatHost host(2, 2, 64);
    host.in[0].assign(64, 1.0f);

    // 17 is the first length past the limit, 64 is far past it and -1 is negative. Attaching,
    // processing and passing through must each refuse on their own.
    for (int frames : {17, 64, -1}) {
        EXPECT_FALSE(effect.AttachFloatInputs(0, 2, host.inPtrs.data(), frames)) << frames;
        EXPECT_FALSE(effect.ProcessBlock(frames)) << frames;
        EXPECT_FALSE(effect.PassThroughBlock(frames)) << frames;
        EXPECT_FALSE(effect.ProcessBlock(frames, ISampleFormat::kFloat64)) << frames;
    }
    EXPECT_EQ(effect.GetInputChannel(0)->scratch, std::vector<double>(16, 0.0)); // nothing converted
    EXPECT_EQ(effect.GetBypassDelayLine()->WritePosition(), 0);                  // nothing delayed

    // Exactly 16 frames are still accepted: sample 15 is the last one written and sample 16 keeps
    // its marker.
    effect.ConnectOutputs(0, 2, true);
    EXPECT_TRUE(host.Run(effect, 16));
    EXPECT_EQ(host.out[0][15], 1.0f);
    EXPECT_EQ(host.out[0][16], -9.0f);
}

TEST(ChannelsTest, ProcessingEntryAllocatesNothing) {
    HostlessEffect effect(MakeConfig());
    ASSERT_TRUE(effect.CreateBypassDelayLine());
    effect.SetMaxBlockSize(32);
    FloatHost host(2, 2, 32);
    std::vector<double> wide(32, 0.5);
    double* wideBuffers[2] = {wide.data(), wide.data()};

    // Counting starts after the delay line, the scratch and the host buffers exist, since setting
    // those up may allocate.
    AllocationCounter counter;
    // Repeating the block also catches an allocation that happens only once channels are
    // reconnected after earlier use. Each round covers 32-bit processing, a shorter bypassed block
    // and a 64-bit bypass in place.
    for (int block = 0; block < 3; ++block) {
        std::lock_guard lock(effect.GetMutex());
        effect.ConnectInputs(0, 2, true);
        effect.ConnectOutputs(0, 1, true);
        effect.ConnectOutputs(1, 1, false);
        host.Run(effect, 32);
        host.Run(effect, 20, true);
        effect.AttachDoubleInputs(0, 2, wideBuffers);
        effect.AttachDoubleOutputs(0, 2, wideBuffers);
        effect.PassThroughBlock(32, ISampleFormat::kFloat64);
        effect.ClearScratchBuffers();
    }
    EXPECT_EQ(counter.Count(), 0);
}

} // namespace
} // namespace cindermill::test
