// States, preset files and preset text written by release 1.0.3 (committed under fixtures/1.0.3, made
// by that release's tools) still load in this build, and the effect then sounds exactly as 1.0.3 did:
// each fixture is rendered through the module of this build and the output's bits are compared with
// a digest of what 1.0.3 rendered from the same file.

#include "tests/tools/SoundFile.h"
#include "tests/tools/ToolRunner.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

namespace cindermill::tooltest {
namespace {

const std::string kRenderTool = CINDERMILL_RENDER_TOOL;
const std::string kPresetTool = CINDERMILL_PRESET_TOOL;
const std::string kModule = CINDERMILL_TEST_MODULE;
const std::string kFixtures = CINDERMILL_RELEASE_FIXTURE_DIR;

std::string Describe(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
}

// FNV-1a over the bit patterns of the interleaved 64-bit samples.
uint64_t Digest(const Sound& sound) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const double sample : sound.samples) {
        uint64_t bits = 0;
        std::memcpy(&bits, &sample, sizeof(bits));
        for (int byte = 0; byte < 8; ++byte) {
            hash ^= (bits >> (8 * byte)) & 0xFFU;
            hash *= 0x100000001b3ULL;
        }
    }
    return hash;
}

double RmsDb(const Sound& sound) {
    double sum = 0.0;
    for (const double sample : sound.samples) {
        sum += sample * sample;
    }
    return 10.0 * std::log10(sum / static_cast<double>(sound.samples.size()) + 1e-300);
}

struct Fixture {
    const char* file;
    // The preset text is turned into a state by the preset tool first; the others load directly.
    bool text;
    uint64_t digest; // of the output 1.0.3 rendered
    double rmsDb;    // of that output, for the message when the digest differs
};

TEST(ReleaseFixturesTest, StatesAndPresetFilesOf103LoadWithTheOldSound) {
    const Fixture fixtures[] = {
        {"driven-d.state", false, 0x73DD8177B5852367ULL, -9.33},
        {"effect-bypass.state", false, 0xB4A049C0D8529918ULL, -16.54},
        {"host-bypass.state", false, 0xB4A049C0D8529918ULL, -16.54},
        {"default.vstpreset", false, 0xCF9C494AC5E53125ULL, -17.58},
        {"highs-crushed.vstpreset", false, 0xC973CA0ECD84BE0FULL, -0.73},
        // The settings of driven-d.state as the editor's preset button wrote them (with Out Gain exactly
        // -4.5 dB, where the host's normalised value gave the state a value a hair from it).
        {"preset-text.txt", true, 0xEBA814DB9FA30E23ULL, -9.33},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.file);
        ScratchFolder folder;
        std::string state = kFixtures + "/" + fixture.file;
        if (fixture.text) {
            const std::string converted = folder.File("from-text.state");
            const ToolRun run = RunTool(kPresetTool, {state, "-o", converted});
            ASSERT_EQ(run.exitCode, 0) << Describe(run);
            state = converted;
        }
        const std::string output = folder.File("out.wav");
        const ToolRun run =
            RunTool(kRenderTool, {"--plugin", kModule,      "--no-progress", "-q",       "--load-state",
                                  state,      "--generate", "pluck",         "--length", "0.5",
                                  "--rate",   "48000",      "--level",       "-3",       "--precision",
                                  "64",       "--encoding", "double",        "-o",       output});
        ASSERT_EQ(run.exitCode, 0) << Describe(run);
        Sound sound;
        ASSERT_TRUE(ReadSound(output, sound));
        ASSERT_EQ(sound.Frames(), 24000);
        char digest[32];
        std::snprintf(digest, sizeof(digest), "0x%016llX", static_cast<unsigned long long>(Digest(sound)));
        EXPECT_EQ(Digest(sound), fixture.digest)
            << "digest " << digest << ", output " << RmsDb(sound) << " dBFS RMS, 1.0.3's " << fixture.rmsDb;
    }
}

} // namespace
} // namespace cindermill::tooltest
