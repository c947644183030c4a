// Changes while audio plays, through the built LV2 plug-in as a host on lilv makes them: a state restored
// (the same settings, and others with the ports that go with them, as a host restores a preset with a
// state), a preset of port values only, mode changes at several spacings and along a line, an Out Gain
// jump, and deactivate/activate; control ports are read once per run (the format's rule), at run lengths
// 1 to 4096. The cases, the loop over them and the measure are in LiveChangeCases.h.

#include "tests/lv2/Lv2Host.h"
#include "tests/support/LiveChangeCases.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace cindermill::test {
namespace {

constexpr const char* kSymbols[] = {"in_gain", "out_gain", "saturation", "bypass", "saturation_mode"};

// An activated instance that plays the sine from sample `from` on in runs of runLength.
struct Player {
    Player(int runLength, const LiveSettings& settings, int from = 0)
        : lv2(kLiveRate, {.maxBlock = 4096}), length(runLength), position(from), in(4096), left(4096),
          right(4096) {
        EXPECT_TRUE(lv2.Valid());
        lv2.Connect(lv2.Port("in_l"), in.data());
        lv2.Connect(lv2.Port("in_r"), in.data());
        lv2.Connect(lv2.Port("out_l"), left.data());
        lv2.Connect(lv2.Port("out_r"), right.data());
        Set(settings);
        lv2.Activate();
    }
    void Set(const LiveSettings& settings) {
        for (int i = 0; i < 5; ++i) {
            lv2.Control(kSymbols[i]) = static_cast<float>(settings[static_cast<std::size_t>(i)]);
        }
    }
    void Run(std::vector<double>& out) {
        for (int i = 0; i < length; ++i) {
            in[static_cast<std::size_t>(i)] = static_cast<float>(LiveSine(position + i));
        }
        lv2.Run(static_cast<uint32_t>(length));
        out.insert(out.end(), left.begin(), left.begin() + length);
        position += length;
    }
    std::vector<double> PlayTo(int frames) {
        std::vector<double> out;
        while (position < frames) {
            Run(out);
        }
        return out;
    }

    Lv2Instance lv2;
    int length;
    int position;
    std::vector<float> in, left, right;
};

// The saved state with other plain values in its chunk.
std::vector<Lv2Instance::StoredValue> WithSettings(std::vector<Lv2Instance::StoredValue> values,
                                                   const LiveSettings& plain) {
    for (Lv2Instance::StoredValue& v : values) {
        if (v.key == StateKey()) {
            std::memcpy(v.bytes.data() + 4, plain.data(), sizeof(plain));
        }
    }
    return values;
}

std::vector<double> PlayCase(const LiveCase& c, int runLength, int& changedAt) {
    Player player(runLength, LiveStartSettings(c));
    const int frames = LiveFrames(c);
    changedAt = kAt / runLength * runLength; // the run the change falls in
    std::vector<double> out;
    while (player.position < frames) {
        const int from = player.position;
        const bool first = from <= kAt && kAt < from + runLength;
        std::vector<Lv2Instance::StoredValue> saved;
        switch (c.change) {
        case LiveChange::kSameState:
            if (first) {
                EXPECT_EQ(player.lv2.Save(saved), LV2_STATE_SUCCESS);
                EXPECT_EQ(player.lv2.Restore(saved), LV2_STATE_SUCCESS);
            }
            break;
        case LiveChange::kOtherState:
        case LiveChange::kPresetFile:
            // As a host restores a preset or a state: the ports that belong to it, then the chunk.
            if (first) {
                EXPECT_EQ(player.lv2.Save(saved), LV2_STATE_SUCCESS);
                player.Set(kOtherSettings);
                EXPECT_EQ(player.lv2.Restore(WithSettings(saved, kOtherSettings)), LV2_STATE_SUCCESS);
            }
            break;
        case LiveChange::kProgram: // a factory preset: port values only
            if (first) {
                player.Set(kLiveDefaults);
            }
            break;
        case LiveChange::kGainJump:
            if (first) {
                player.lv2.Control("out_gain") = 24.0f;
            }
            break;
        case LiveChange::kModeSeries:
            if (from + runLength > kAt) {
                player.lv2.Control("saturation_mode") =
                    static_cast<float>(SeriesModeAt(c, from + runLength - 1));
            }
            break;
        case LiveChange::kModeRamp:
            if (from + runLength > kAt) {
                const double along =
                    std::min(1.0, (from + runLength - 1 - kAt) / static_cast<double>(kRampFrames));
                player.lv2.Control("saturation_mode") = static_cast<float>(3.0 * along);
            }
            break;
        case LiveChange::kReactivation:
            if (from >= kAt && from < kAt + runLength) {
                changedAt = from;
                player.lv2.Deactivate();
                player.lv2.Activate();
            }
            break;
        }
        player.Run(out);
    }
    return out;
}

TEST(Lv2LiveChangesTest, EveryChangeWhileAudioPlaysIsHeardCleanly) {
    ExpectEveryLiveChangeHeardCleanly(
        PlayCase,
        [](const LiveSettings& settings, int runLength, int from, int frames) {
            return Player(runLength, settings, from).PlayTo(frames);
        },
        [](int runLength) { return "runs of " + std::to_string(runLength); });
}

} // namespace
} // namespace cindermill::test
