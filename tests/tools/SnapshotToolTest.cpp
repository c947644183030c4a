// cindermill-snapshot run as a subprocess: the whole editor compared with committed images.

#include "editor/raster/Png.h"
#include "editor/raster/Text.h"
#include "tests/tools/ToolRunner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace cindermill::tooltest {
namespace {

// The three paths are compile definitions, so the target that builds these tests must supply them.
const std::string kTool = CINDERMILL_SNAPSHOT_TOOL;
const std::string kModule = CINDERMILL_TEST_MODULE;
const std::filesystem::path kSnapshots = CINDERMILL_SNAPSHOT_DIR;

// Font rasterisation may differ slightly between FreeType builds; layout, artwork and values may not.
constexpr int kChannelTolerance = 24;

// A file that cannot be opened leaves bytes empty and raises no error here, so callers test the
// returned pointer before using it.
std::unique_ptr<raster::Bitmap> ReadPng(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return raster::DecodePng(bytes);
}

// How many pixels differ by more than the tolerance in any channel.
int CountDifferences(const raster::Bitmap& a, const raster::Bitmap& b) {
    int count = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            // Walks the four 8-bit channels of a 32-bit pixel at shifts 0, 8, 16 and 24, so alpha
            // counts like the colours.
            for (int shift = 0; shift < 32; shift += 8) {
                const int pa = static_cast<int>((a.Pixel(x, y) >> shift) & 0xFF);
                const int pb = static_cast<int>((b.Pixel(x, y) >> shift) & 0xFF);
                // The limit itself still passes: 100 against 124 differs by 24 and is accepted,
                // 100 against 125 is counted. Both values are signed ints, so the difference may
                // go below zero before abs.
                if (std::abs(pa - pb) > kChannelTolerance) {
                    ++count;
                    // Leaves the channel loop only, so a pixel that differs in several channels is
                    // counted once.
                    break;
                }
            }
        }
    }
    return count;
}

TEST(SnapshotToolTest, TheEditorLooksAsCommitted) {
    // The committed images show the embedded face; a system with the face the editor asks for draws
    // its texts with that one instead.
    raster::FontRequest request;
    request.face = "Ubuntu";
    if (const auto font = raster::MakeFont(request); font != nullptr && font->IsSystemFace()) {
        GTEST_SKIP() << "this system has the \"Ubuntu\" face; the images show the embedded one";
    }
    struct Case {
        const char* image;
        std::vector<std::string> settings;
        int width, height;
    };
    const std::vector<std::string> changed{
        "--set",     "In Gain=-6.5dB", "--set", "Saturation=60", "--set", "Saturation Mode=2", "--set",
        "bypass=on", "--set",          "1=3"};
    const auto scaled = [&changed](const char* scale) {
        std::vector<std::string> settings{"--scale", scale};
        settings.insert(settings.end(), changed.begin(), changed.end());
        return settings;
    };
    // With a signal: -6 dBFS in, the output 1.5 dB louder, the curve bent by Saturation; and one over
    // full scale at the input, whose clip light is lit.
    const std::vector<std::string> playing{"--levels", "-6,-4.5", "--set", "Saturation=20"};
    const Case cases[] = {
        {"editor-defaults.png", {}, 600, 236},
        {"editor-changed.png", changed, 600, 236},
        {"editor-changed-1.5x.png", scaled("1.5"), 900, 354},
        {"editor-changed-2x.png", scaled("2"), 1200, 472},
        {"editor-levels.png", playing, 600, 236},
        {"editor-levels-clipped-0.75x.png", {"--levels", "0.1,-1", "--scale", "0.75"}, 450, 177},
    };
    ScratchFolder scratch;
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--plugin", kModule, "-o", scratch.File(c.image)};
        arguments.insert(arguments.end(), c.settings.begin(), c.settings.end());
        const ToolRun run = RunTool(kTool, arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto actual = ReadPng(scratch.File(c.image));
        const auto expected = ReadPng(kSnapshots / c.image);
        ASSERT_NE(actual, nullptr);
        ASSERT_NE(expected, nullptr) << kSnapshots / c.image;
        ASSERT_EQ(actual->Width(), c.width) << c.image;
        ASSERT_EQ(actual->Height(), c.height) << c.image;
        const int differences = CountDifferences(*actual, *expected);
        if (differences != 0) {
            // Keep the image for a look; copy it over the committed one when the change is intended.
            std::filesystem::copy_file(scratch.File(c.image), std::filesystem::current_path() / c.image,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        EXPECT_EQ(differences, 0) << c.image << " differs; the new image is in "
                                  << std::filesystem::current_path();
    }
}

TEST(SnapshotToolTest, BadSettingsAreRefusedAndWriteNothing) {
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* message;
    };
    ScratchFolder scratch;
    const std::string out = scratch.File("editor.png");
    // The cases expect status 2 for a command line that is incomplete or has an unusable scale,
    // and 1 for a well-formed request that cannot be carried out, such as an unknown name, a value
    // out of range or an output folder that does not exist.
    const Case cases[] = {
        {{"--set", "Loudness=3", "-o", out}, 1, "Loudness"},
        {{"--set", "Saturation=120", "-o", out}, 1, "range"},
        {{"--set", "Saturation"}, 2, "NAME=VALUE"},
        {{}, 2, "-o FILE.png"},
        {{"-o", scratch.File("missing/editor.png")}, 1, "missing"},
        {{"--scale", "4", "-o", out}, 2, "0.75 to 3"},
        {{"--scale", "2x", "-o", out}, 2, "0.75 to 3"},
        {{"--scale"}, 2, "needs a value"},
    };
    for (const Case& c : cases) {
        // The module is given in each run, so a refusal comes from the case's own arguments.
        std::vector<std::string> arguments{"--plugin", kModule};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const ToolRun run = RunTool(kTool, arguments);
        // A sanitizer report turns the status into kSanitizerReport, which matches no case, so a
        // memory error cannot pass as a refusal.
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // Checked once after all runs. The captured output of each run lies in a scratch folder of its
    // own, so an entry found here would come from the tool.
    EXPECT_TRUE(scratch.Entries().empty());
}

} // namespace
} // namespace cindermill::tooltest
