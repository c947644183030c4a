// Changes while audio plays, through the built VST 3 module as a host makes them: a state restored by
// setState (the same settings and others), a program change, a preset file with a state, mode changes at
// several spacings and along a host's line, an Out Gain jump at a sample offset inside a block, and a
// reactivation; at block sizes 1 to 4096, in 32 and 64 bits. The cases, the loop over them and the measure
// are in LiveChangeCases.h.

#include "tests/support/LiveChangeCases.h"
#include "tests/vst3/EffectHost.h"
#include "tools/hostkit/MemoryStream.h"
#include "tools/hostkit/VstPresetFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cindermill::test {
namespace {

using namespace vst3;
using hostkit::MemoryStream;

template <class Sample>
constexpr int32 kSymbolicSize = sizeof(Sample) == sizeof(float) ? kSample32 : kSample64;

std::vector<uint8_t> SavedState(EffectInstance& effect) {
    auto stream = RefPtr<MemoryStream>::adopt(new MemoryStream());
    EXPECT_EQ(effect.component->getState(stream.get()), kResultOk);
    return {stream->Bytes().begin(), stream->Bytes().end()};
}

void RestoreState(EffectInstance& effect, std::span<const uint8_t> bytes) {
    auto stream = RefPtr<MemoryStream>::adopt(new MemoryStream(bytes));
    EXPECT_EQ(effect.component->setState(stream.get()), kResultOk);
}

// A state of the given plain values, in the layout of the module's own.
std::vector<uint8_t> StateOf(EffectInstance& effect, const LiveSettings& plain) {
    std::vector<uint8_t> bytes = SavedState(effect);
    std::memcpy(bytes.data() + 4, plain.data(), sizeof(plain));
    return bytes;
}

// An instance that plays the sine from sample `from` on in blocks of blockSize, with the settings given
// in its first block (before anything is heard, so they apply at once).
template <class Sample>
struct Player {
    Player(int blockSize, const LiveSettings& settings, int from = 0)
        : block(static_cast<std::size_t>(blockSize), Sample(0), Sample(0)), initial(settings),
          size(blockSize), position(from), first(from) {
        EXPECT_TRUE(effect.CreateInitialized());
        EXPECT_EQ(effect.Prepare(kLiveRate, blockSize, kSymbolicSize<Sample>), kResultOk);
    }

    double Normalized(ParamID id, double plain) {
        return effect.controller->plainParamToNormalized(id, plain);
    }

    // Plays one block; queue(changes, start, frames) adds the block's points.
    template <typename Queue>
    void Block(std::vector<double>& out, Queue queue) {
        changes.Clear();
        if (position == first) {
            for (ParamID id = 0; id < 5; ++id) {
                if (initial[id] != kLiveDefaults[id]) {
                    changes.AddChange(id, Normalized(id, initial[id]));
                }
            }
        }
        queue(changes, position, size);
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < size; ++i) {
                block.in[c][static_cast<std::size_t>(i)] = static_cast<Sample>(LiveSine(position + i));
            }
        }
        block.data.inputParameterChanges = &changes;
        EXPECT_EQ(effect.processor->process(block.data), kResultOk);
        for (int i = 0; i < size; ++i) {
            out.push_back(static_cast<double>(block.out[0][static_cast<std::size_t>(i)]));
        }
        position += size;
    }

    std::vector<double> PlayTo(int frames) {
        std::vector<double> out;
        while (position < frames) {
            Block(out, [](hostkit::ParameterChanges&, int, int) {});
        }
        return out;
    }

    EffectInstance effect;
    HostBlock<Sample> block;
    hostkit::ParameterChanges changes;
    LiveSettings initial;
    int size;
    int position;
    int first;
};

// Plays a case; changedAt receives the first sample at which the change can be heard.
template <class Sample>
std::vector<double> PlayCase(const LiveCase& c, int blockSize, int& changedAt) {
    Player<Sample> player(blockSize, LiveStartSettings(c));
    const int frames = LiveFrames(c);
    // Host operations between blocks come before the first block at or after kAt.
    const int hostAt = (kAt + blockSize - 1) / blockSize * blockSize;
    changedAt = hostAt;
    std::vector<double> out;
    while (player.position < frames) {
        const int at = player.position;
        if (at == hostAt) {
            switch (c.change) {
            case LiveChange::kSameState:
                RestoreState(player.effect, SavedState(player.effect));
                break;
            case LiveChange::kOtherState:
                RestoreState(player.effect, StateOf(player.effect, kOtherSettings));
                break;
            case LiveChange::kPresetFile: {
                const std::vector<uint8_t> file = hostkit::MakeVstPreset(
                    "F2AEE70D00DE4F4E4B72656C31563369", StateOf(player.effect, kOtherSettings),
                    {"Cindermill", "Fx|Distortion", "other"});
                hostkit::VstPreset preset;
                std::string error;
                EXPECT_TRUE(
                    hostkit::ReadVstPreset(file, "F2AEE70D00DE4F4E4B72656C31563369", 0, preset, error))
                    << error;
                RestoreState(player.effect, preset.componentState);
                break;
            }
            case LiveChange::kReactivation:
                player.effect.component->setActive(false);
                player.effect.component->setActive(true);
                break;
            default:
                break;
            }
        }
        player.Block(out, [&](hostkit::ParameterChanges& changes, int from, int n) {
            const auto inBlock = [from, n](int sample) { return sample >= from && sample < from + n; };
            switch (c.change) {
            case LiveChange::kProgram:
                if (inBlock(kAt)) {
                    changes.AddChange(kProgramChangeId, 0.0, kAt - from);
                }
                break;
            case LiveChange::kGainJump:
                if (inBlock(kAt)) {
                    changes.AddChange(kOutGainId, 1.0, kAt - from);
                }
                break;
            case LiveChange::kModeSeries:
                for (int k = 0; k < kModeChanges; ++k) {
                    if (inBlock(kAt + k * c.spacing)) {
                        changes.AddChange(kModeId, kSeriesModes[k % 4] / 3.0, kAt + k * c.spacing - from);
                    }
                }
                break;
            case LiveChange::kModeRamp: {
                // As a host sends a line: its value where the block meets it and where it leaves it.
                const int begin = std::max(from, kAt);
                const int end = std::min(from + n - 1, kAt + kRampFrames);
                if (begin <= end) {
                    changes.AddChange(kModeId, (begin - kAt) / static_cast<double>(kRampFrames),
                                      begin - from);
                    changes.AddChange(kModeId, (end - kAt) / static_cast<double>(kRampFrames), end - from);
                }
                break;
            }
            default:
                break;
            }
        });
    }
    if (c.change == LiveChange::kProgram || c.change == LiveChange::kGainJump ||
        c.change == LiveChange::kModeSeries || c.change == LiveChange::kModeRamp) {
        changedAt = kAt;
    }
    return out;
}

template <class Sample>
void ExpectEveryCaseClean() {
    ExpectEveryLiveChangeHeardCleanly(
        PlayCase<Sample>,
        [](const LiveSettings& settings, int blockSize, int from, int frames) {
            return Player<Sample>(blockSize, settings, from).PlayTo(frames);
        },
        [](int blockSize) {
            return std::to_string(8 * sizeof(Sample)) + " bits, block " + std::to_string(blockSize);
        });
}

TEST(LiveChangesTest, EveryChangeWhileAudioPlaysIsHeardCleanly) {
    ExpectEveryCaseClean<float>();
    ExpectEveryCaseClean<double>();
}

} // namespace
} // namespace cindermill::test
