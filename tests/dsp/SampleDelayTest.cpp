// The delay line's block calls against its one-sample call: every delay from none to the whole
// capacity, blocks that cross the ring's end, strided input and input and output in one buffer.

#include "effect/dsp/SampleDelay.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using cindermill::dsp::SampleDelay;

constexpr std::uint32_t kCapacity = 40; // a ring of 64

struct BlockCase {
    std::uint32_t delay;
    int block;
    int stride;
    bool inPlace;
};

TEST(SampleDelayTest, BlocksGiveWhatSampleBySampleGives) {
    const BlockCase cases[] = {
        {0, 7, 1, false},   {1, 7, 1, false},   {6, 7, 1, false},  {7, 7, 2, false},
        {13, 24, 1, true},  {24, 24, 2, false}, {39, 24, 1, true}, {40, 24, 1, false},
        {40, 25, 2, false}, {23, 41, 1, false}, {40, 64, 1, true}, {3, 64, 2, false},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << ", block " << c.block << ", stride "
                                        << c.stride << (c.inPlace ? ", in place" : ""));
        SampleDelay<kCapacity> byBlock;
        SampleDelay<kCapacity> bySample;
        byBlock.SetDelay(c.delay);
        bySample.SetDelay(c.delay);
        double next = 1.0;
        // Enough blocks to go round the ring several times from every starting position.
        for (int round = 0; round < 20; ++round) {
            std::vector<double> in(static_cast<std::size_t>(c.block * c.stride));
            for (double& x : in) {
                x = next;
                next += 1.0;
            }
            std::vector<double> expected(static_cast<std::size_t>(c.block));
            for (int i = 0; i < c.block; ++i) {
                expected[static_cast<std::size_t>(i)] =
                    bySample.Process(in[static_cast<std::size_t>(i * c.stride)]);
            }
            std::vector<double> out(static_cast<std::size_t>(c.block), -1.0);
            if (c.inPlace && c.stride == 1) {
                out = in;
                byBlock.Process(out.data(), 1, out.data(), c.block);
            } else {
                byBlock.Process(in.data(), c.stride, out.data(), c.block);
            }
            ASSERT_EQ(out, expected) << "round " << round;
        }
        // What the lines hold afterwards is the same too.
        for (int i = 0; i < 70; ++i) {
            ASSERT_EQ(byBlock.Process(0.0), bySample.Process(0.0));
        }
    }
}

TEST(SampleDelayTest, WriteKeepsTheHistoryThatProcessReads) {
    SampleDelay<kCapacity> written;
    SampleDelay<kCapacity> processed;
    written.SetDelay(30);
    processed.SetDelay(30);
    std::vector<double> in(50);
    for (std::size_t i = 0; i < in.size(); ++i) {
        in[i] = static_cast<double>(i + 1);
    }
    std::vector<double> ignored(50);
    written.Write(in.data(), 50);
    processed.Process(in.data(), 1, ignored.data(), 50);
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(written.Process(0.0), processed.Process(0.0));
    }
}

} // namespace
