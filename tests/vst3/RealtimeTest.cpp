// The audio thread's side of the module allocates nothing: blocks of both sample sizes, with every kind
// of parameter change (effect parameters, the host bypass, program changes to filled and empty slots),
// long blocks that are split, and parameter flushes.

#include "tests/support/AllocationCounter.h"
#include "tests/vst3/EffectHost.h"

#include <gtest/gtest.h>
#include <vector>

namespace cindermill::test {
namespace {

using namespace vst3;

constexpr int kMaxBlock = 512;
constexpr int kLongBlock = 3 * kMaxBlock + 17;

template <class Sample>
void ExpectNoAllocationWhileProcessing(EffectInstance& effect) {
    // Buffers and process data made once, so that only the module's own work is counted.
    HostBlock<Sample> block(kLongBlock, Sample(0.25), Sample(0));
    // One change list per block, filled before counting starts.
    std::vector<hostkit::ParameterChanges> changes(8);
    changes[0].AddChange(kSaturationId, 0.7);
    changes[0].AddChange(kModeId, 2.0 / 3.0);
    changes[1].AddChange(kBypassId, 1.0);
    changes[2].AddChange(kBypassId, 0.0);
    changes[2].AddChange(kInGainId, 0.8);
    changes[3].AddChange(kHostBypassId, 1.0);
    changes[4].AddChange(kHostBypassId, 0.0);
    changes[5].AddChange(kProgramChangeId, 0.0);        // the factory preset
    changes[6].AddChange(kProgramChangeId, 7.5 / 20.0); // an empty slot: filled from the current state
    changes[7].AddChange(kOutGainId, 0.25);
    // Points inside the blocks: the block runs in pieces between them, along the lines they describe.
    changes[0].AddChange(kModeId, 1.0, 100);
    changes[1].AddChange(kOutGainId, 0.1, 0);
    changes[1].AddChange(kOutGainId, 0.9, 450);
    changes[4].AddChange(kSaturationId, 0.2, 17);
    changes[4].AddChange(kSaturationId, 0.6, 1500);
    changes[7].AddChange(kProgramChangeId, 0.0, 300);

    const AllocationCounter counter;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        block.data.inputParameterChanges = &changes[i];
        block.data.numSamples = i % 2 == 0 ? kMaxBlock : kLongBlock;
        effect.processor->process(block.data);
    }
    ProcessData flush{};
    flush.symbolicSampleSize = block.data.symbolicSampleSize;
    flush.inputParameterChanges = &changes[0];
    effect.processor->process(flush);
    EXPECT_EQ(counter.Count(), 0);
}

TEST(RealtimeTest, ProcessingAllocatesNothingInEitherSampleSize) {
#if defined(_WIN32)
    // A Windows DLL carries its own C++ runtime, so this program's counting operator new never sees the
    // module's allocations; the effect tests count them with the effect linked in.
    GTEST_SKIP() << "the module's allocations are not visible across a DLL boundary";
#endif
    for (const int32 sampleSize : {kSample32, kSample64}) {
        SCOPED_TRACE(sampleSize);
        EffectInstance effect;
        ASSERT_TRUE(effect.CreateInitialized());
        ASSERT_EQ(effect.Prepare(48000.0, kMaxBlock, sampleSize), kResultOk);
        if (sampleSize == kSample32) {
            ExpectNoAllocationWhileProcessing<float>(effect);
        } else {
            ExpectNoAllocationWhileProcessing<double>(effect);
        }
    }
}

} // namespace
} // namespace cindermill::test
