// Processing through the audio-processor face: set-up, both sample sizes, parameter changes, the host
// bypass, program changes, long blocks, flush calls, odd sample rates and another thread.

#include "tests/vst3/EffectHost.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace cindermill::test {
namespace {

using namespace vst3;

// Checked apart from the level comparisons because a NaN can slip through those: ordered
// comparisons with NaN are false.
bool AllFinite(const Stereo& s) {
    auto finite = [](double v) { return std::isfinite(v); };
    return std::all_of(s.left.begin(), s.left.end(), finite) &&
           std::all_of(s.right.begin(), s.right.end(), finite);
}

// Compares the length both vectors share; an empty one gives 0. A NaN difference leaves worst
// unchanged, since std::max returns its first argument then, so a result of 0 says nothing about
// finiteness.
double MaxDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double worst = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        worst = std::max(worst, std::fabs(a[i] - b[i]));
    }
    return worst;
}

// Gives a test its own initialised effect. Prepare is left to the tests, because they need
// different rates, block lengths and sample sizes.
class ProcessTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running on an effect that was never
    // initialised.
    void SetUp() override { ASSERT_TRUE(effect.CreateInitialized()); }

    EffectInstance effect;
};

TEST_F(ProcessTest, SetupAcceptsOnlyTheTwoSampleSizes) {
    struct Case {
        int32 size;
        tresult setup;
    };
    // The query and the set-up must agree: sizes 2 and -1 lie just outside the two valid values
    // and have to be refused by both calls.
    for (const Case c : {Case{kSample32, kResultOk}, Case{kSample64, kResultOk}, Case{2, kResultFalse},
                         Case{-1, kResultFalse}}) {
        EXPECT_EQ(effect.processor->canProcessSampleSize(c.size),
                  c.setup == kResultOk ? kResultTrue : kResultFalse);
        ProcessSetup setup{kRealtime, c.size, 512, 44100.0};
        EXPECT_EQ(effect.processor->setupProcessing(setup), c.setup) << c.size;
    }
    // A set bypass survives the next set-up: the host sends only changes.
    hostkit::ParameterChanges changes;
    // The change goes in through the processor and is read back through the controller, so this
    // also checks that the two faces share the value.
    changes.AddChange(kHostBypassId, 1.0);
    Flush(*effect.processor, &changes);
    EXPECT_EQ(effect.controller->getParamNormalized(kHostBypassId), 1.0);
    ProcessSetup setup{kRealtime, kSample32, 512, 44100.0};
    EXPECT_EQ(effect.processor->setupProcessing(setup), kResultOk);
    EXPECT_EQ(effect.controller->getParamNormalized(kHostBypassId), 1.0);

    // The bad set-ups have a block length of zero, a rate of zero and a rate of NaN. NaN needs its
    // own case because a test such as rate <= 0 is false for it.
    for (ProcessSetup bad :
         {ProcessSetup{kRealtime, kSample32, 0, 44100.0}, ProcessSetup{kRealtime, kSample32, 512, 0.0},
          ProcessSetup{kRealtime, kSample32, 512, std::nan("")}}) {
        EXPECT_EQ(effect.processor->setupProcessing(bad), kResultFalse);
    }
}

TEST_F(ProcessTest, BothSampleSizesGiveTheSameResultWithParameterChanges) {
    EffectInstance other;
    ASSERT_TRUE(other.CreateInitialized());
    ASSERT_EQ(effect.Prepare(44100.0, 1024, kSample32), kResultOk);
    ASSERT_EQ(other.Prepare(44100.0, 1024, kSample64), kResultOk);
    const Stereo input = TestSignal(1024, 44100.0);
    Stereo outputs[2];
    // Run 0 drives the fixture's effect in 32-bit samples and run 1 the other one in 64-bit, with
    // identical input and changes.
    for (int run = 0; run < 2; ++run) {
        hostkit::ParameterChanges changes;
        changes.AddChange(kSaturationId, 0.2, 0);
        changes.AddChange(kSaturationId, 0.8, 500); // the last point counts, for the whole block
        changes.AddChange(kModeId, 1.0);
        changes.AddChange(kInGainId, 0.6);
        EffectInstance& target = run == 0 ? effect : other;
        // The changes go in with the first block alone. Each pass overwrites the output, so the
        // comparison below sees the third block, 2048 samples after the changes arrived.
        for (int block = 0; block < 3; ++block) {
            outputs[run] = RunBlock(*target.processor, input, run == 0 ? kSample32 : kSample64,
                                    block == 0 ? &changes : nullptr);
        }
        EXPECT_DOUBLE_EQ(target.controller->getParamNormalized(kSaturationId), 0.8);
        EXPECT_DOUBLE_EQ(target.controller->getParamNormalized(kModeId), 1.0);
    }
    ASSERT_TRUE(AllFinite(outputs[0]) && AllFinite(outputs[1]));
    // Two silent outputs would also agree, so the signal must be clearly present before the
    // difference means anything.
    EXPECT_GT(*std::max_element(outputs[1].left.begin(), outputs[1].left.end()), 0.05);
    // The tolerance leaves room for the rounding of 32-bit samples, which the 64-bit run does not
    // have.
    EXPECT_LT(MaxDifference(outputs[0].left, outputs[1].left), 1e-4);
    EXPECT_LT(MaxDifference(outputs[0].right, outputs[1].right), 1e-4);
}

TEST_F(ProcessTest, AnImpulseComesOutCentredOnTheLatency) {
    for (int32 size : {kSample32, kSample64}) {
        EffectInstance fresh;
        ASSERT_TRUE(fresh.CreateInitialized());
        ASSERT_EQ(fresh.Prepare(44100.0, 2048, size), kResultOk);
        // Let the start-up fade pass, then send one impulse.
        RunBlock(*fresh.processor, Stereo(8192), size);
        // The silent block before this is 8192 samples, four times the prepared maximum, about 186
        // ms at 44.1 kHz. The impulse starts a new block, so the peak's index is the delay itself.
        Stereo impulse(2048);
        impulse.left[0] = 1.0;
        impulse.right[0] = 1.0;
        const Stereo output = RunBlock(*fresh.processor, impulse, size);
        for (const std::vector<double>* channel : {&output.left, &output.right}) {
            // Magnitudes are compared so that a peak of inverted sign would count too. Of equal
            // peaks the first is taken.
            const auto peak = std::max_element(channel->begin(), channel->end(), [](double a, double b) {
                return std::fabs(a) < std::fabs(b);
            });
            EXPECT_EQ(peak - channel->begin(), kLatency) << "sample size " << size;
        }
    }
}

TEST_F(ProcessTest, HostBypassDelaysTheInputByTheLatency) {
    for (int32 size : {kSample32, kSample64}) {
        EffectInstance fresh;
        ASSERT_TRUE(fresh.CreateInitialized());
        ASSERT_EQ(fresh.Prepare(48000.0, 700, size), kResultOk);
        hostkit::ParameterChanges changes;
        // Two points at the block's start: the later one is what applies from there on.
        changes.AddChange(kHostBypassId, 0.2, 0);
        changes.AddChange(kHostBypassId, 0.7, 0);
        // This is the first audio after set-up, so the bypass has to hold from the very first
        // sample, with nothing but silence in the delay.
        const Stereo input = TestSignal(700, 48000.0);
        const Stereo output = RunBlock(*fresh.processor, input, size, &changes);
        // The bypass is a switch: 0.7 reads back as 1.0, and the 0.2 at the same offset leaves no
        // trace.
        EXPECT_EQ(fresh.controller->getParamNormalized(kHostBypassId), 1.0);
        // The first kLatency outputs come from before the input began, hence exact zeros.
        for (int i = 0; i < kLatency; ++i) {
            ASSERT_EQ(output.left[static_cast<std::size_t>(i)], 0.0) << i;
        }
        for (std::size_t i = kLatency; i < 700; ++i) {
            // Half a step of a 32-bit float just below 1 is about 3e-8, so 1e-7 passes the
            // rounding of the samples but no audible processing.
            ASSERT_NEAR(output.left[i], input.left[i - kLatency], 1e-7) << i;
            ASSERT_NEAR(output.right[i], input.right[i - kLatency], 1e-7) << i;
        }
        // Exactly 0.5 clears it.
        hostkit::ParameterChanges clear;
        clear.AddChange(kHostBypassId, 0.5);
        Flush(*fresh.processor, &clear);
        EXPECT_EQ(fresh.controller->getParamNormalized(kHostBypassId), 0.0);
    }
}

TEST_F(ProcessTest, BlocksLongerThanTheMaximumAreProcessedInPieces) {
    for (int32 size : {kSample32, kSample64}) {
        EffectInstance whole;
        EffectInstance pieces;
        ASSERT_TRUE(whole.CreateInitialized() && pieces.CreateInitialized());
        ASSERT_EQ(whole.Prepare(44100.0, 100, size), kResultOk);
        ASSERT_EQ(pieces.Prepare(44100.0, 100, size), kResultOk);
        // 1050 samples against a maximum of 100 make ten full pieces and a remainder of 50, so an
        // uneven end is covered as well.
        const Stereo input = TestSignal(1050, 44100.0);
        const Stereo long1 = RunBlock(*whole.processor, input, size);
        const Stereo short1 = RunInBlocks(*pieces.processor, input, 100, size);
        // Exact equality is asked for: one long call must give the same samples as the host
        // cutting the signal itself, without a trace of the seams.
        EXPECT_EQ(MaxDifference(long1.left, short1.left), 0.0);
        EXPECT_EQ(MaxDifference(long1.right, short1.right), 0.0);
        EXPECT_TRUE(AllFinite(long1));
    }
}

TEST_F(ProcessTest, FlushCallsApplyChangesAndTouchNoBuffer) {
    ASSERT_EQ(effect.Prepare(44100.0, 256), kResultOk);
    // One array serves as both input and output. Its two rows of 64 lie back to back, which is why
    // 128 values are filled and checked from the first element.
    float sentinel[2][64];
    float* channels[2] = {sentinel[0], sentinel[1]};
    struct Case {
        const char* name;
        int32 samples;
        int32 buses;
        int32 channelCount;
        bool nullBuffers;
    };
    const Case cases[] = {
        {"no samples", 0, 1, 2, false},        {"no buses", 64, 0, 2, false},
        {"no channels", 64, 1, 0, false},      {"null channel buffers", 64, 1, 2, true},
        {"negative samples", -5, 1, 2, false},
    };
    // The value grows from 0.1 to 0.5 over the five cases, so a readback proves that this call
    // applied its change and is not showing the last one's.
    double value = 0.1;
    for (const Case& c : cases) {
        std::fill(&sentinel[0][0], &sentinel[0][0] + 128, 3.0f);
        AudioBusBuffers in{};
        AudioBusBuffers out{};
        in.numChannels = out.numChannels = c.channelCount;
        in.channelBuffers32 = out.channelBuffers32 = c.nullBuffers ? nullptr : channels;
        hostkit::ParameterChanges changes;
        changes.AddChange(kOutGainId, value);
        ProcessData data{};
        data.symbolicSampleSize = kSample32;
        data.numSamples = c.samples;
        data.numInputs = data.numOutputs = c.buses;
        // Without buses the pointers are null too, so the call must look at the counts before it
        // follows them.
        data.inputs = c.buses > 0 ? &in : nullptr;
        data.outputs = c.buses > 0 ? &out : nullptr;
        data.inputParameterChanges = &changes;
        EXPECT_EQ(effect.processor->process(data), kResultOk) << c.name;
        EXPECT_NEAR(effect.controller->getParamNormalized(kOutGainId), value, 1e-3) << c.name;
        // The buffers still hold 3.0 throughout: the parameter change was taken, yet no sample was
        // written, not even silence.
        EXPECT_TRUE(std::all_of(&sentinel[0][0], &sentinel[0][0] + 128, [](float v) { return v == 3.0f; }))
            << c.name;
        value += 0.1;
    }
    // No changes at all, and an empty change list.
    EXPECT_EQ(Flush(*effect.processor, nullptr), kResultOk);
    hostkit::ParameterChanges none;
    EXPECT_EQ(Flush(*effect.processor, &none), kResultOk);
    // Identifiers outside the parameters are ignored.
    hostkit::ParameterChanges unknown;
    unknown.AddChange(7, 1.0);
    unknown.AddChange(12345, 1.0);
    EXPECT_EQ(Flush(*effect.processor, &unknown), kResultOk);
}

TEST_F(ProcessTest, ProgramChangesRecallPresetSlots) {
    // Reads a slot's name through the unit interface, the one sign here of whether the slot has
    // been filled.
    auto programName = [this](int32 index) {
        String128 name{};
        EXPECT_EQ(effect.units->getProgramName(kProgramChangeId, index, name), kResultOk);
        return Text(name);
    };
    EXPECT_EQ(programName(10), "empty");
    // An empty slot takes the current settings; recalling it later brings them back.
    hostkit::ParameterChanges set;
    set.AddChange(kInGainId, 0.75);
    Flush(*effect.processor, &set);
    struct Case {
        double value;
        int32 slot;
    };
    // The pairs fit twenty slots with the product rounded down: 0.5 * 20 is 10, and 0.99 * 20 is
    // 19.8, so slot 19. Both slots store an In Gain of 0.75.
    for (const Case c : {Case{0.5, 10}, Case{0.99, 19}}) {
        hostkit::ParameterChanges change;
        change.AddChange(kProgramChangeId, c.value);
        Flush(*effect.processor, &change);
        // Searching backwards from position 0 can match at the start alone, so this asks whether
        // the name begins with the prefix.
        EXPECT_EQ(programName(c.slot).rfind("user preset", 0), 0u) << c.value;
    }
    hostkit::ParameterChanges moved;
    // In Gain moves away from the stored 0.75 so that the recall is visible. The 0.75 that returns
    // also shows that this edit was not written into the slot.
    moved.AddChange(kInGainId, 0.25);
    Flush(*effect.processor, &moved);
    hostkit::ParameterChanges recall;
    recall.AddChange(kProgramChangeId, 0.5);
    Flush(*effect.processor, &recall);
    EXPECT_NEAR(effect.controller->getParamNormalized(kInGainId), 0.75, 1e-9);

    // 1.0 points one past the last slot: nothing is recalled.
    Flush(*effect.processor, &moved);
    hostkit::ParameterChanges past;
    past.AddChange(kProgramChangeId, 1.0);
    Flush(*effect.processor, &past);
    EXPECT_NEAR(effect.controller->getParamNormalized(kInGainId), 0.25, 1e-9);
    // The program parameter reads 0 after the refused change, not the 1.0 that was sent.
    EXPECT_EQ(effect.controller->getParamNormalized(kProgramChangeId), 0.0);
}

TEST_F(ProcessTest, OddSampleRatesAndVaryingBlocksOnAnotherThread) {
    for (double rate : {22050.0, 44100.0, 96000.0, 384000.0, 1234.5678}) {
        EffectInstance fresh;
        ASSERT_TRUE(fresh.CreateInitialized());
        ASSERT_EQ(fresh.Prepare(rate, 512, kSample32), kResultOk) << rate;
        hostkit::ParameterChanges loud;
        loud.AddChange(kSaturationId, 1.0);
        loud.AddChange(kInGainId, 1.0);
        // Written on the audio thread and read after join, which orders the two accesses, so it
        // needs no lock.
        bool finite = true;
        std::thread audio([&] {
            // The sizes include an empty block and 600, above the prepared maximum of 512. The
            // loud settings arrive with the one-sample block and stay for the larger ones that
            // follow.
            for (int size : {0, 1, 17, 512, 3, 600, 256}) {
                const Stereo output =
                    RunBlock(*fresh.processor, TestSignal(static_cast<std::size_t>(size), rate), kSample32,
                             size == 1 ? &loud : nullptr);
                // Once false, the flag stays false for the remaining blocks. The bound of 8 is
                // about 18 dB above full scale, a check for runaway output rather than for level.
                // An empty output passes, as all_of is true for no elements.
                finite = finite && AllFinite(output) &&
                         std::all_of(output.left.begin(), output.left.end(),
                                     [](double v) { return std::fabs(v) < 8; });
            }
        });
        audio.join();
        EXPECT_TRUE(finite) << rate;
        // Repeated set-up and activation cycles.
        for (int cycle = 0; cycle < 3; ++cycle) {
            fresh.component->setActive(0);
            // The cycles use one, two and three times the rate, maxima of 128, 256 and 512, and
            // alternate 32-bit, 64-bit, 32-bit. The 300-sample block below exceeds the first two
            // maxima and fits the third.
            EXPECT_EQ(fresh.Prepare(rate * (cycle + 1), 128 << cycle, cycle % 2), kResultOk);
            EXPECT_TRUE(AllFinite(RunBlock(*fresh.processor, TestSignal(300, rate), cycle % 2)));
        }
    }
}

// A point applies at its sample offset, not at the block's start or end: with a jump of Out Gain at sample
// 2000 of a 2048-sample block, the block is exactly the unautomated one up to there and louder from there
// on; with points at the block's two ends, the gain follows the line between them inside the block.
TEST(ProcessTimingTest, APointAppliesAtItsOffsetAndALineIsFollowed) {
    constexpr int kBlock = 2048;
    constexpr double kRate = 48000.0;
    // Non-fatal checks are used because this lambda returns a value, and the fatal ones work in
    // functions returning void.
    const auto prepared = [] {
        auto effect = std::make_unique<EffectInstance>();
        EXPECT_TRUE(effect->CreateInitialized());
        EXPECT_EQ(effect->Prepare(kRate, kBlock, kSample64), kResultOk);
        return effect;
    };
    const auto plain = prepared();
    const auto jump = prepared();
    const auto line = prepared();
    const Stereo signal = TestSignal(10 * kBlock, kRate);
    const auto block = [&signal](int k) {
        Stereo piece(kBlock);
        std::copy_n(signal.left.begin() + k * kBlock, kBlock, piece.left.begin());
        std::copy_n(signal.right.begin() + k * kBlock, kBlock, piece.right.begin());
        return piece;
    };
    // Eight blocks are 16384 samples, about 341 ms. All three effects get the same audio, so their
    // states match when the changes arrive and the later differences come from Out Gain alone.
    for (int k = 0; k < 8; ++k) { // past the start-up fade: the change is heard
        for (EffectInstance* e : {plain.get(), jump.get(), line.get()}) {
            RunBlock(*e->processor, block(k), kSample64);
        }
    }
    hostkit::ParameterChanges jumpChanges;
    // 0.5 stands for 0 dB and 1.0 for +24 dB, so 0.75 lies halfway, at +12 dB.
    jumpChanges.AddChange(kOutGainId, 0.75, 2000); // +12 dB
    hostkit::ParameterChanges lineChanges;
    lineChanges.AddChange(kOutGainId, 0.5, 0); // 0 dB, as it is
    // The second point sits on the block's last sample, 2047, so the line rises by 24 dB over the
    // whole block.
    lineChanges.AddChange(kOutGainId, 1.0, kBlock - 1);
    const Stereo reference = RunBlock(*plain->processor, block(8), kSample64);
    const Stereo jumped = RunBlock(*jump->processor, block(8), kSample64, &jumpChanges);
    const Stereo followed = RunBlock(*line->processor, block(8), kSample64, &lineChanges);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(jumped.left[static_cast<std::size_t>(i)], reference.left[static_cast<std::size_t>(i)]) << i;
    }
    // The change must show right after its point. A gain applied ahead of the latency would still
    // match the reference here.
    EXPECT_NE(jumped.left[2001], reference.left[2001]);
    // The level of the followed line against the plain one, in dB, over 128-sample windows.
    const auto gainDb = [&](int from) {
        double a = 0.0, b = 0.0;
        for (int i = from; i < from + 128; ++i) {
            a += followed.left[static_cast<std::size_t>(i)] * followed.left[static_cast<std::size_t>(i)];
            b += reference.left[static_cast<std::size_t>(i)] * reference.left[static_cast<std::size_t>(i)];
        }
        return 10.0 * std::log10(a / b);
    };
    // Starts below the lowest level the first window may have, -0.01 dB, so the rising check
    // cannot fail there.
    double previous = -1.0;
    for (int from = 0; from + 128 <= kBlock; from += 128) {
        const double db = gainDb(from);
        // Taking the window's end makes this an upper bound, because the line keeps rising inside
        // the window. The first window allows 24 * 128 / 2047, about 1.5 dB.
        const double lineDb = 24.0 * (from + 128) / (kBlock - 1.0); // the line at the window's end
        // Behind the line by at most the ramp of 10 ms and one step of 32 samples, never ahead of it.
        EXPECT_LE(db, lineDb + 0.01) << from;
        // 480 samples are the 10 ms at 48 kHz. For the window at 1024 the lower bound is the line
        // at 512, about 6.0 dB, and the upper one about 13.5 dB. Early windows are held at 0 dB by
        // the max.
        EXPECT_GE(db, 24.0 * std::max(0, from - 480 - 32) / (kBlock - 1.0) - 0.01) << from;
        // The gain may pause but never fall between windows, which would reveal a ramp restarting
        // from a wrong level.
        EXPECT_GE(db, previous) << from;
        previous = db;
    }
}

} // namespace
} // namespace cindermill::test
