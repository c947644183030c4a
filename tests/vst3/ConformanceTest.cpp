// What a host shows, saves and hears agree: each case drives the bundle as a host does and checks the
// value text, the plain value, the saved state and the audio of one setting against each other.

#include "tests/vst3/EffectHost.h"
#include "tools/hostkit/HostStrings.h"
#include "tools/hostkit/MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace cindermill::test {
namespace {

using namespace vst3;
using hostkit::MemoryStream;

constexpr int kBlock = 512;
constexpr double kRate = 44100.0;

// An initialised, prepared instance with a few host operations on top.
struct Host {
    Host() {
        EXPECT_TRUE(effect.CreateInitialized());
        EXPECT_EQ(effect.Prepare(kRate, kBlock), kResultOk);
    }

    void Queue(ParamID id, double normalized) {
        hostkit::ParameterChanges changes;
        changes.AddChange(id, normalized);
        Flush(*effect.processor, &changes);
    }
    std::vector<uint8_t> State() {
        auto stream = vst3::RefPtr<MemoryStream>::adopt(new MemoryStream());
        EXPECT_EQ(effect.component->getState(stream.get()), kResultOk);
        return {stream->Bytes().begin(), stream->Bytes().end()};
    }
    tresult SetState(IBStream* stream) { return effect.component->setState(stream); }
    // The plain value of a core parameter as the saved state holds it.
    double SavedPlain(ParamID id) {
        const std::vector<uint8_t> state = State();
        double value = 0.0;
        std::memcpy(&value, state.data() + 4 + 8 * id, sizeof(value));
        return value;
    }
    // The host bypass word follows the nine values.
    bool SavedHostBypass() { return State()[76] != 0; }
    std::string ValueText(ParamID id, double normalized) {
        String128 text{};
        EXPECT_EQ(effect.controller->getParamStringByValue(id, normalized, text), kResultOk) << id;
        return Text(text);
    }
    Stereo Play(const Stereo& input) { return RunInBlocks(*effect.processor, input, kBlock); }

    EffectInstance effect;
};

vst3::RefPtr<MemoryStream> StreamOf(std::span<const uint8_t> bytes) {
    return vst3::RefPtr<MemoryStream>::adopt(new MemoryStream(bytes));
}

// A stream that delivers its bytes up to a point and then fails every read.
class FailingStream : public MemoryStream {
public:
    FailingStream(std::span<const uint8_t> bytes, int64 failAt) : MemoryStream(bytes), mFailAt(failAt) {}
    tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) noexcept override {
        if (Position() >= mFailAt) {
            return kResultFalse;
        }
        return MemoryStream::read(buffer, static_cast<int32>(std::min<int64>(numBytes, mFailAt - Position())),
                                  numBytesRead);
    }

private:
    int64 mFailAt;
};

// The input delayed by the latency, as the bypass paths give it (32-bit samples: the input as floats).
Stereo Delayed(const Stereo& input, int samples) {
    Stereo output(input.Frames());
    for (std::size_t i = static_cast<std::size_t>(samples); i < input.Frames(); ++i) {
        output.left[i] = static_cast<float>(input.left[i - static_cast<std::size_t>(samples)]);
        output.right[i] = static_cast<float>(input.right[i - static_cast<std::size_t>(samples)]);
    }
    return output;
}

Stereo Tail(const Stereo& signal, std::size_t from) {
    Stereo tail(signal.Frames() - from);
    std::copy(signal.left.begin() + static_cast<std::ptrdiff_t>(from), signal.left.end(), tail.left.begin());
    std::copy(signal.right.begin() + static_cast<std::ptrdiff_t>(from), signal.right.end(),
              tail.right.begin());
    return tail;
}

bool Same(const Stereo& a, const Stereo& b) {
    return a.left == b.left && a.right == b.right;
}

// A normalised value is shown, converted, saved and played as the one value the core applies for it,
// whether the host sends it in a queue or sets it on the controller.
TEST(ConformanceTest, TextPlainValueStateAndAudioAgree) {
    const struct {
        ParamID id;
        double normalized;
        const char* text;
        double plain;
        bool stepped; // the reference is set through the plain value's own normalised value
    } cases[] = {
        {kBypassId, 0.4, "off", 0.0, true},
        {kBypassId, 0.5, "on", 1.0, true},
        {kBypassId, 0.7, "on", 1.0, true},
        {kBypassId, 0.99, "on", 1.0, true},
        {kModeId, 0.2, "B", 1.0, true},
        {kModeId, 0.5, "C", 2.0, true},
        {kModeId, 0.9, "D", 3.0, true},
        {kSaturationId, 0.5, "12.50", 12.5, false},
        {kOutGainId, 0.0, "-24.00", -24.0, false},
        {kMixId, 0.5, "50", 50.0, false},
        {kAutoGainId, 0.7, "on", 1.0, true},
    };
    const Stereo signal = TestSignal(4 * kBlock, kRate);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " at " << c.normalized);
        Host queued, set, reference;
        for (Host* host : {&queued, &set, &reference}) {
            host->Queue(kSaturationId, 0.8); // so that the mode is heard
        }
        EXPECT_EQ(queued.ValueText(c.id, c.normalized), c.text);
        EXPECT_EQ(queued.effect.controller->normalizedParamToPlain(c.id, c.normalized), c.plain);
        // The text reads back to the same value.
        String128 text{};
        hostkit::ToUtf16(c.text, text);
        ParamValue fromText = -1.0;
        ASSERT_EQ(queued.effect.controller->getParamValueByString(c.id, text, fromText), kResultOk);
        EXPECT_NEAR(queued.effect.controller->normalizedParamToPlain(c.id, fromText), c.plain, 1e-9);

        queued.Queue(c.id, c.normalized);
        EXPECT_EQ(set.effect.controller->setParamNormalized(c.id, c.normalized), kResultOk);
        reference.Queue(c.id, c.stepped ? reference.effect.controller->plainParamToNormalized(c.id, c.plain)
                                        : c.normalized);
        const Stereo heard = reference.Play(signal);
        for (Host* host : {&queued, &set}) {
            EXPECT_EQ(host->SavedPlain(c.id), c.plain);
            EXPECT_EQ(host->ValueText(c.id, host->effect.controller->getParamNormalized(c.id)), c.text);
            EXPECT_TRUE(Same(host->Play(signal), heard));
        }
    }
}

TEST(ConformanceTest, IdentifiersWithoutAParameterGiveValuesBack) {
    Host host;
    for (const ParamID id : {9u, 10u, 12345u}) {
        EXPECT_EQ(host.effect.controller->normalizedParamToPlain(id, 1.5), 1.5) << id;
        EXPECT_EQ(host.effect.controller->plainParamToNormalized(id, 0.3), 0.3) << id;
        String128 text{};
        EXPECT_EQ(host.effect.controller->getParamStringByValue(id, 0.5, text), kResultFalse) << id;
        EXPECT_EQ(host.effect.controller->setParamNormalized(id, 0.5), kResultFalse) << id;
    }
}

// However the host bypass is set, it reads back, is saved, and the next blocks take the bypass path; it
// survives a new set-up and activation, which hosts do without sending the bypass again.
TEST(ConformanceTest, TheHostBypassIsReadSavedAndHeardAndSurvivesSetUp) {
    const Stereo signal = TestSignal(4 * kBlock, kRate);
    const Stereo bypassed = Delayed(signal, kLatency);
    std::vector<uint8_t> bypassedState;
    {
        Host source;
        source.Queue(kHostBypassId, 1.0);
        bypassedState = source.State();
    }
    enum class Way { kQueue, kSetParamNormalized, kSetState };
    for (const Way way : {Way::kQueue, Way::kSetParamNormalized, Way::kSetState}) {
        SCOPED_TRACE(static_cast<int>(way));
        Host host;
        if (way == Way::kQueue) {
            host.Queue(kHostBypassId, 1.0);
        } else if (way == Way::kSetParamNormalized) {
            EXPECT_EQ(host.effect.controller->setParamNormalized(kHostBypassId, 1.0), kResultOk);
        } else {
            auto stream = StreamOf(bypassedState);
            EXPECT_EQ(host.SetState(stream.get()), kResultOk);
        }
        for (int restart = 0; restart < 2; ++restart) {
            EXPECT_EQ(host.effect.controller->getParamNormalized(kHostBypassId), 1.0);
            EXPECT_EQ(host.ValueText(kHostBypassId, 1.0), "on");
            EXPECT_TRUE(host.SavedHostBypass());
            const Stereo played = host.Play(signal);
            // The delay line still holds what came before the first block of this run.
            EXPECT_TRUE(Same(Tail(played, kLatency), Tail(bypassed, kLatency)));
            host.effect.component->setActive(0);
            ProcessSetup setup{kRealtime, kSample32, kBlock, kRate};
            EXPECT_EQ(host.effect.processor->setupProcessing(setup), kResultOk);
            host.effect.component->setActive(1);
        }
    }
    // Exactly 0.5 is not bypassed, as its text says.
    Host host;
    host.Queue(kHostBypassId, 1.0);
    EXPECT_EQ(host.ValueText(kHostBypassId, 0.5), "off");
    host.Queue(kHostBypassId, 0.5);
    EXPECT_EQ(host.effect.controller->getParamNormalized(kHostBypassId), 0.0);
    EXPECT_FALSE(host.SavedHostBypass());
}

// Hosts that initialise both faces of a single-component effect call initialize twice; the project's
// settings restored in between stay.
TEST(ConformanceTest, ARefusedInitializeChangesNothing) {
    Host host;
    host.Queue(kInGainId, 0.25); // -12 dB
    const std::vector<uint8_t> state = host.State();
    EffectInstance restored;
    ASSERT_TRUE(restored.CreateInitialized());
    auto stream = StreamOf(state);
    ASSERT_EQ(restored.component->setState(stream.get()), kResultOk);
    EXPECT_EQ(restored.component->initialize(static_cast<IHostApplication*>(restored.host.get())),
              kResultFalse);
    EXPECT_EQ(restored.controller->initialize(nullptr), kResultFalse);
    EXPECT_EQ(restored.controller->getParamNormalized(kInGainId), 0.25);
    auto saved = vst3::RefPtr<MemoryStream>::adopt(new MemoryStream());
    ASSERT_EQ(restored.component->getState(saved.get()), kResultOk);
    EXPECT_EQ(std::vector<uint8_t>(saved->Bytes().begin(), saved->Bytes().end()), state);
}

// A refused state changes nothing that getState returns or the audio plays.
TEST(ConformanceTest, ARefusedStateChangesNothing) {
    Host source;
    source.Queue(kInGainId, 0.9);
    source.Queue(kHostBypassId, 1.0);
    const std::vector<uint8_t> other = source.State();
    std::vector<uint8_t> foreign = other;
    foreign[0] ^= 0x5A; // a version code we never wrote

    std::vector<vst3::RefPtr<MemoryStream>> streams;
    for (const std::size_t length : {0, 44, 45, 47, 48, 76, 77, 79}) {
        streams.push_back(StreamOf(std::span(other).first(length)));
    }
    streams.push_back(StreamOf(foreign));
    streams.push_back(vst3::RefPtr<MemoryStream>::adopt(new FailingStream(other, 44)));
    streams.push_back(vst3::RefPtr<MemoryStream>::adopt(new FailingStream(other, 76)));
    const Stereo signal = TestSignal(2 * kBlock, kRate);
    Host reference;
    reference.Queue(kOutGainId, 0.25);
    const std::vector<uint8_t> before = reference.State();
    const Stereo heard = reference.Play(signal);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        Host host;
        host.Queue(kOutGainId, 0.25);
        EXPECT_EQ(host.SetState(streams[i].get()), kResultFalse) << i;
        EXPECT_EQ(host.State(), before) << i;
        EXPECT_TRUE(Same(host.Play(signal), heard)) << i;
    }
}

// Channels the host does not connect read silence in every block, in 32 and 64 bits: the output is the
// one of a host that connects them and feeds zeros.
template <class Sample>
void ExpectUnconnectedInputsReadSilence() {
    enum class Gap { kNoChannels, kNoInputBus, kNullBuffers, kMonoInput };
    for (const Gap gap : {Gap::kNoChannels, Gap::kNoInputBus, Gap::kNullBuffers, Gap::kMonoInput}) {
        SCOPED_TRACE(static_cast<int>(gap));
        const int32 size = sizeof(Sample) == 4 ? kSample32 : kSample64;
        EffectInstance host, reference;
        ASSERT_TRUE(host.CreateInitialized() && reference.CreateInitialized());
        ASSERT_EQ(host.Prepare(kRate, kBlock, size), kResultOk);
        ASSERT_EQ(reference.Prepare(kRate, kBlock, size), kResultOk);
        const Stereo sine = TestSignal(kBlock, kRate);
        for (int i = 0; i < 2; ++i) {
            RunBlock(*host.processor, sine, size);
            RunBlock(*reference.processor, sine, size);
        }
        for (int i = 0; i < 4; ++i) {
            HostBlock<Sample> block(kBlock, Sample(0.25), Sample(7));
            std::copy(sine.left.begin(), sine.left.end(), block.in[0].begin());
            Stereo fed(kBlock);
            if (gap == Gap::kNoChannels) {
                block.inBus.numChannels = 0;
            } else if (gap == Gap::kNoInputBus) {
                block.data.numInputs = 0;
            } else if (gap == Gap::kNullBuffers) {
                block.inPointers[0] = nullptr;
                block.inPointers[1] = nullptr;
            } else {
                block.inBus.numChannels = 1;
                std::copy(block.in[0].begin(), block.in[0].end(), fed.left.begin());
            }
            host.processor->process(block.data);
            const Stereo expected = RunBlock(*reference.processor, fed, size);
            EXPECT_TRUE(std::equal(expected.left.begin(), expected.left.end(), block.out[0].begin())) << i;
            EXPECT_TRUE(std::equal(expected.right.begin(), expected.right.end(), block.out[1].begin())) << i;
        }
    }
}

TEST(ConformanceTest, UnconnectedInputsReadSilence) {
    ExpectUnconnectedInputsReadSilence<float>();
    ExpectUnconnectedInputsReadSilence<double>();
}

// Whatever the host had in its output buffers never comes out of a block that cannot be processed.
TEST(ConformanceTest, BlocksThatCannotBeProcessedGiveSilence) {
    EffectInstance unprepared;
    ASSERT_TRUE(unprepared.CreateInitialized());
    HostBlock<float> early(kBlock, 0.5f, 7.0f);
    EXPECT_EQ(unprepared.processor->process(early.data), kResultOk);
    HostBlock<double> earlyWide(kBlock, 0.5, 7.0);
    EXPECT_EQ(unprepared.processor->process(earlyWide.data), kResultOk);

    Host prepared; // set up for 32-bit samples
    HostBlock<double> otherSize(kBlock, 0.5, 7.0);
    EXPECT_EQ(prepared.effect.processor->process(otherSize.data), kResultOk);
    HostBlock<float> noInputBuffers(kBlock, 0.5f, 7.0f);
    noInputBuffers.inBus.channelBuffers32 = nullptr;
    EXPECT_EQ(prepared.effect.processor->process(noInputBuffers.data), kResultOk);

    for (const auto* out : {&early.out, &noInputBuffers.out}) {
        for (const auto& channel : *out) {
            EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](float v) { return v == 0.0f; }));
        }
    }
    for (const auto* out : {&earlyWide.out, &otherSize.out}) {
        for (const auto& channel : *out) {
            EXPECT_TRUE(std::all_of(channel.begin(), channel.end(), [](double v) { return v == 0.0; }));
        }
    }
}

} // namespace
} // namespace cindermill::test
