// Buses and speaker arrangements: the legal pairs, refused pairs, and processing with what remains.

#include "tests/vst3/EffectHost.h"
#include "vst3/sdk/Speakers.h"

#include <cmath>
#include <gtest/gtest.h>

namespace cindermill::test {
namespace {

using namespace vst3;

// Drives an effect through its bus calls and checks the result codes, the channel layouts reported
// afterwards and the samples that process writes. Each test builds its own instance, so an
// arrangement or activation set in one does not reach the next. The pair sweep reuses one
// instance, so a refused pair meets the layout left by an earlier accepted one. Info reads audio
// bus 0 for the tests, while RunShapedBlock feeds process a channel layout of the caller's choice,
// even one the buses have just refused.
BusInfo Info(IComponent& component, BusDirection dir) {
    BusInfo info{};
    EXPECT_EQ(component.getBusInfo(kAudio, dir, 0, info), kResultOk);
    return info;
}

TEST(BusArrangementTest, StartsWithStereoBusesThatTheHostActivates) {
    EffectInstance effect;
    ASSERT_TRUE(effect.CreateInitialized());
    const BusInfo in = Info(*effect.component, kInput);
    const BusInfo out = Info(*effect.component, kOutput);
    EXPECT_EQ(Text(in.name), "Main Input");
    EXPECT_EQ(Text(out.name), "Output");
    EXPECT_EQ(in.channelCount, 2);
    EXPECT_EQ(in.busType, kMain);
    EXPECT_EQ(in.flags, BusInfo::kDefaultActive);
    EXPECT_EQ(effect.component->getBusCount(kEvent, kInput), 0);
    BusInfo none{};
    // One audio input bus exists, so index 1 is already past the end; a negative index gets the
    // same answer.
    EXPECT_EQ(effect.component->getBusInfo(kAudio, kInput, 1, none), kInvalidArgument);
    EXPECT_EQ(effect.component->getBusInfo(kAudio, kInput, -1, none), kInvalidArgument);
    EXPECT_EQ(effect.component->activateBus(kAudio, kOutput, 3, 1), kInvalidArgument);
}

TEST(BusArrangementTest, MonoPairReshapesBothBuses) {
    EffectInstance effect;
    ASSERT_TRUE(effect.CreateInitialized());
    SpeakerArrangement mono = SpeakerArr::kMono;
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    EXPECT_EQ(effect.processor->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(effect.processor->getBusArrangement(kInput, 0, arrangement), kResultOk);
    // The literal is bit 19, a single speaker, so this checks the bit value itself and not only
    // that kMono comes back.
    EXPECT_EQ(arrangement, 0x80000u);
    EXPECT_EQ(effect.processor->getBusArrangement(kOutput, 0, arrangement), kResultOk);
    EXPECT_EQ(arrangement, 0x80000u);
    // Going mono also renames the input, which was "Main Input" in stereo; the output keeps its
    // name.
    EXPECT_EQ(Text(Info(*effect.component, kInput).name), "Input");
    EXPECT_EQ(Text(Info(*effect.component, kOutput).name), "Output");
    // A well-formed pair that is not supported gives kResultFalse. A null array with a count of 1,
    // or a negative count, gives kInvalidArgument instead.
    EXPECT_EQ(effect.processor->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(effect.processor->setBusArrangements(nullptr, 1, &stereo, 1), kInvalidArgument);
    EXPECT_EQ(effect.processor->setBusArrangements(&stereo, -1, &stereo, 1), kInvalidArgument);
}

// Runs one block of the given channel counts; false when an output is not finite or the output's
// extra sentinel sample beyond the block was written.
template <class Sample>
bool RunShapedBlock(IAudioProcessor& processor, int inChannels, int outChannels, int32 sampleSize) {
    // Shorter than the 512 frames the effect is prepared for, so the block is a partial one.
    constexpr int kFrames = 300;
    std::vector<std::vector<Sample>> in(static_cast<std::size_t>(inChannels),
                                        std::vector<Sample>(kFrames, Sample(0.25)));
    // One sample more than the block per channel. Everything starts at 9, which float and double
    // both hold exactly, so the sentinel can be compared with !=.
    std::vector<std::vector<Sample>> out(static_cast<std::size_t>(outChannels),
                                         std::vector<Sample>(kFrames + 1, Sample(9)));
    std::vector<Sample*> inPointers;
    std::vector<Sample*> outPointers;
    // The channel vectors are not resized after this, so the collected pointers stay valid through
    // process.
    for (auto& c : in) {
        inPointers.push_back(c.data());
    }
    for (auto& c : out) {
        outPointers.push_back(c.data());
    }
    AudioBusBuffers inBus{};
    AudioBusBuffers outBus{};
    inBus.numChannels = inChannels;
    outBus.numChannels = outChannels;
    // The pointer member follows Sample, while process is told the size through sampleSize;
    // callers must pass a matching pair.
    if constexpr (sizeof(Sample) == 4) {
        inBus.channelBuffers32 = inPointers.data();
        outBus.channelBuffers32 = outPointers.data();
    } else {
        inBus.channelBuffers64 = inPointers.data();
        outBus.channelBuffers64 = outPointers.data();
    }
    ProcessData data{};
    data.symbolicSampleSize = sampleSize;
    data.numSamples = kFrames;
    // With no input channels the input bus is left out altogether, but an output bus is announced
    // even when it has none.
    data.numInputs = inChannels > 0 ? 1 : 0;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    if (processor.process(data) != kResultOk) {
        return false;
    }
    // With zero output channels this loop does not run, and the result rests on the return code of
    // process alone.
    for (const auto& c : out) {
        if (c[kFrames] != Sample(9)) {
            return false;
        }
        for (int i = 0; i < kFrames; ++i) {
            if (!std::isfinite(static_cast<double>(c[static_cast<std::size_t>(i)]))) {
                return false;
            }
        }
    }
    return true;
}

TEST(BusArrangementTest, EveryPairIsAnsweredAndProcessingStaysSafe) {
    const SpeakerArrangement arrangements[] = {
        SpeakerArr::kEmpty,           SpeakerArr::kMono, SpeakerArr::kStereo,  SpeakerArr::k30Music,
        SpeakerArr::kAmbi1stOrderACN, SpeakerArr::k51,   kSpeakerL | kSpeakerC};
    EffectInstance effect;
    ASSERT_TRUE(effect.CreateInitialized());
    ASSERT_EQ(effect.Prepare(44100.0, 512), kResultOk);
    for (SpeakerArrangement in : arrangements) {
        for (SpeakerArrangement out : arrangements) {
            const int inCount = SpeakerArr::getChannelCount(in);
            const int outCount = SpeakerArr::getChannelCount(out);
            // Channel counts decide, not speaker positions: left plus centre counts as 2, so it
            // pairs with stereo. Of the 49 pairs, 5 are legal: mono with mono, and the four
            // combinations of the two-channel layouts.
            const bool legal = (inCount == 1 && outCount == 1) || (inCount == 2 && outCount == 2);
            EXPECT_EQ(effect.processor->setBusArrangements(&in, 1, &out, 1), legal ? kResultOk : kResultFalse)
                << std::hex << in << " " << out;
            // The host then processes with whatever the buses now say, and with what it asked for.
            SpeakerArrangement current = 0;
            effect.processor->getBusArrangement(kOutput, 0, current);
            // Legal pairs have equal counts, so the output bus's count serves for the input as
            // well.
            const int busChannels = SpeakerArr::getChannelCount(current);
            for (int32 size : {kSample32, kSample64}) {
                ProcessSetup setup{kRealtime, size, 512, 44100.0};
                effect.processor->setupProcessing(setup);
                // The 32-bit run uses the layout the buses report, the 64-bit run the one
                // requested. For mono in and 5.1 out, the double block has 1 and 6 channels
                // although that pair was refused.
                const bool ok = size == kSample32
                                    ? RunShapedBlock<float>(*effect.processor, busChannels, busChannels, size)
                                    : RunShapedBlock<double>(*effect.processor, inCount, outCount, size);
                EXPECT_TRUE(ok) << std::hex << in << " " << out << " size " << size;
            }
        }
    }
}

TEST(BusArrangementTest, AnInactiveOutputBusIsNotWritten) {
    EffectInstance effect;
    ASSERT_TRUE(effect.CreateInitialized());
    ASSERT_EQ(effect.Prepare(44100.0, 512), kResultOk);
    // The last argument is the new state, 0 for inactive. It comes after Prepare, so the bus is
    // switched off on an effect that is already set up.
    effect.component->activateBus(kAudio, kOutput, 0, 0);
    const Stereo output = RunBlock(*effect.processor, TestSignal(256, 44100.0));
    for (std::size_t i = 0; i < output.Frames(); ++i) {
        ASSERT_EQ(output.left[i], 7.0); // the fill value RunBlock puts in every output
        ASSERT_EQ(output.right[i], 7.0);
    }
}

} // namespace
} // namespace cindermill::test
