// cindermill-preset and the render tool's preset files, run as subprocesses: the twenty factory presets
// through every form and back, the module reading what the tool writes, and refused inputs.

#include "effect/CindermillFactoryPresets.h"
#include "tests/tools/ToolRunner.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace cindermill::tooltest {
namespace {

const std::string kPresetTool = CINDERMILL_PRESET_TOOL;
const std::string kRenderTool = CINDERMILL_RENDER_TOOL;
const std::string kModule = CINDERMILL_TEST_MODULE;
const std::filesystem::path kFactoryFolder = CINDERMILL_FACTORY_PRESET_DIR;

std::string Describe(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
}

// A file that cannot be opened gives an empty string, so two missing files would compare equal.
// The round trips therefore assert the tool's exit status before they compare. Binary mode keeps
// every byte as it is.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string Lowered(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The form to write follows from the output's name: .state, .vstpreset or .txt, with "-" for text
// on standard output. extra carries options such as --name.
ToolRun Convert(const std::string& input, const std::string& output, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments{input, "-o", output};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunTool(kPresetTool, arguments);
}

// Takes its arguments by value because the module and --no-progress are put in front of them.
ToolRun Render(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--plugin", kModule, "--no-progress"});
    return RunTool(kRenderTool, arguments);
}

// Every factory preset: its file holds the values of the table in the state the module loads and saves
// alike; state -> preset -> state and text -> preset -> text give back every byte.
TEST(PresetToolTest, FactoryPresetsRoundTripThroughEveryForm) {
    ScratchFolder folder;
    int index = 0;
    for (const CindermillFactoryPreset& preset : kCindermillFactoryPresets) {
        SCOPED_TRACE(std::string(preset.name));
        const std::string file = (kFactoryFolder / (std::string(preset.name) + ".vstpreset")).string();
        ASSERT_TRUE(std::filesystem::exists(file));
        const std::string tag = std::to_string(index++);

        ASSERT_EQ(Convert(file, folder.File(tag + ".state")).exitCode, 0);
        const std::string state = FileText(folder.File(tag + ".state"));
        ASSERT_EQ(state.size(), 80u);
        // The version code 10100, the nine values of the table (Oversampling and Latency at their
        // defaults), the host bypass word.
        const double expected[9] = {preset.inGain,
                                    preset.outGain,
                                    preset.saturation,
                                    preset.bypass ? 1.0 : 0.0,
                                    static_cast<double>(preset.mode),
                                    preset.mix,
                                    preset.autoGain ? 1.0 : 0.0,
                                    1.0,
                                    0.0};
        EXPECT_EQ(state.substr(0, 4), std::string("\x74\x27\0\0", 4));
        for (int i = 0; i < 9; ++i) {
            double value = 0.0;
            std::memcpy(&value, state.data() + 4 + 8 * i, 8);
            EXPECT_EQ(value, expected[i]) << i;
        }
        EXPECT_EQ(state.substr(76), std::string(4, '\0'));
        // The module takes the preset as a host loads it, and saves the same state again.
        const ToolRun module =
            Render({"--load-state", file, "--save-state", folder.File(tag + "-module.state")});
        ASSERT_EQ(module.exitCode, 0) << Describe(module);
        EXPECT_TRUE(FileText(folder.File(tag + "-module.state")) == state);

        // state -> preset -> state
        ASSERT_EQ(Convert(folder.File(tag + ".state"), folder.File(tag + "-again.vstpreset"),
                          {"--name", std::string(preset.name)})
                      .exitCode,
                  0);
        EXPECT_TRUE(FileText(folder.File(tag + "-again.vstpreset")) == FileText(file))
            << "the same file again";
        ASSERT_EQ(Convert(folder.File(tag + "-again.vstpreset"), folder.File(tag + "-again.state")).exitCode,
                  0);
        EXPECT_TRUE(FileText(folder.File(tag + "-again.state")) == state);

        // text -> preset -> text
        const ToolRun text = Convert(file, "-");
        ASSERT_EQ(text.exitCode, 0) << Describe(text);
        EXPECT_EQ(text.out.substr(0, 30 + preset.name.size()),
                  "  MakePresetFromNamedParams(\"" + std::string(preset.name) + "\"");
        std::ofstream(folder.File(tag + ".txt")) << text.out;
        ASSERT_EQ(Convert(folder.File(tag + ".txt"), folder.File(tag + "-text.vstpreset")).exitCode, 0);
        EXPECT_TRUE(FileText(folder.File(tag + "-text.vstpreset")) == FileText(file));
        ASSERT_EQ(Convert(folder.File(tag + "-text.vstpreset"), folder.File(tag + "-again.txt")).exitCode, 0);
        EXPECT_EQ(FileText(folder.File(tag + "-again.txt")), text.out);
    }
}

// The render tool saves a preset file as the preset tool does and loads it as it loads the state.
TEST(PresetToolTest, RenderToolWritesAndReadsTheSameFiles) {
    ScratchFolder folder;
    const ToolRun saved =
        Render({"--set", "Saturation=35", "--save-preset", folder.File("Lows Warm.vstpreset"), "--save-state",
                folder.File("warm.state")});
    ASSERT_EQ(saved.exitCode, 0) << Describe(saved);
    EXPECT_TRUE(FileText(folder.File("Lows Warm.vstpreset")) ==
                FileText((kFactoryFolder / "Lows Warm.vstpreset").string()));

    ASSERT_EQ(Render({"--generate", "pluck", "-q", "-o", folder.File("in.wav")}).exitCode, 0);
    const ToolRun fromPreset = Render({folder.File("in.wav"), "-o", folder.File("preset.wav"), "--load-state",
                                       (kFactoryFolder / "Lows Warm.vstpreset").string()});
    ASSERT_EQ(fromPreset.exitCode, 0) << Describe(fromPreset);
    ASSERT_EQ(Render({folder.File("in.wav"), "-o", folder.File("state.wav"), "--load-state",
                      folder.File("warm.state")})
                  .exitCode,
              0);
    EXPECT_TRUE(FileText(folder.File("preset.wav")) == FileText(folder.File("state.wav")));
}

// A factory preset is taken by name (in any case) by both tools: the preset tool writes its state from
// the effect's table, the render tool loads its file from where hosts find it; both give the state the
// file holds.
TEST(PresetToolTest, FactoryPresetsAreTakenByName) {
    ScratchFolder folder;
    for (const char* name : {"Lows Warm", "air sizzle", "DEFAULT"}) {
        SCOPED_TRACE(name);
        const std::string tag = std::to_string(folder.Entries().size());
        const ToolRun byName =
            RunTool(kPresetTool, {"--factory", name, "-o", folder.File(tag + "-preset.state")});
        ASSERT_EQ(byName.exitCode, 0) << Describe(byName);
        const ToolRun rendered =
            Render({"--preset", name, "--save-state", folder.File(tag + "-render.state")});
        ASSERT_EQ(rendered.exitCode, 0) << Describe(rendered);
        std::string fileName;
        for (const CindermillFactoryPreset& preset : kCindermillFactoryPresets) {
            if (Lowered(std::string(preset.name)) == Lowered(name)) {
                fileName = std::string(preset.name) + ".vstpreset";
            }
        }
        ASSERT_FALSE(fileName.empty());
        ASSERT_EQ(Convert((kFactoryFolder / fileName).string(), folder.File(tag + "-file.state")).exitCode,
                  0);
        const std::string state = FileText(folder.File(tag + "-file.state"));
        EXPECT_TRUE(FileText(folder.File(tag + "-preset.state")) == state);
        EXPECT_TRUE(FileText(folder.File(tag + "-render.state")) == state);
    }
}

// A state of a version this effect does not know is refused by the render tool with its version named.
TEST(PresetToolTest, AStateOfAnotherVersionIsNamedByItsVersion) {
    ScratchFolder folder;
    ASSERT_EQ(Render({"--save-state", folder.File("now.state")}).exitCode, 0);
    std::string state = FileText(folder.File("now.state"));
    ASSERT_GE(state.size(), 4u);
    state.replace(0, 4, std::string("\x20\x4e\0\0", 4)); // version code 20000
    std::ofstream(folder.File("later.state"), std::ios::binary) << state;
    const ToolRun run =
        Render({"--load-state", folder.File("later.state"), "--save-state", folder.File("x.state")});
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_NE(run.err.find("it is a state of version 2.0.0, which this effect (version "), std::string::npos)
        << Describe(run);
    EXPECT_FALSE(std::filesystem::exists(folder.File("x.state")));
}

// The text the editor's preset button writes converts like any other; one that release 1.0 wrote (five
// parameters) gives the parameters added since their defaults.
TEST(PresetToolTest, ButtonTextBecomesAPresetFile) {
    ScratchFolder folder;
    std::ofstream(folder.File("Cindermill_Preset.txt"))
        << "  MakePresetFromNamedParams(\"preset\",5,  kInGain, -3.000000,  kOutGain, 2.500000,  "
           "kSaturation, "
           "45.000000,  kBypass, false,  kPresetSat, 1);\n";
    ASSERT_EQ(Convert(folder.File("Cindermill_Preset.txt"), folder.File("Mine.vstpreset")).exitCode, 0);
    const ToolRun back = Convert(folder.File("Mine.vstpreset"), "-");
    ASSERT_EQ(back.exitCode, 0) << Describe(back);
    EXPECT_EQ(back.out,
              "  MakePresetFromNamedParams(\"preset\",9,  kInGain, -3.000000,  kOutGain, 2.500000,  "
              "kSaturation, 45.000000,  kBypass, false,  kPresetSat, 1,  kMix, 100.000000,  kAutoGain, "
              "false,  kOversampling, 1,  kLatency, 0);\n");
    std::ofstream(folder.File("Mine.txt")) << back.out;
    ASSERT_EQ(Convert(folder.File("Mine.txt"), folder.File("Mine-again.vstpreset")).exitCode, 0);
    EXPECT_TRUE(FileText(folder.File("Mine-again.vstpreset")) == FileText(folder.File("Mine.vstpreset")));
    const ToolRun listed = Render({"--load-state", folder.File("Mine.vstpreset"), "--list"});
    ASSERT_EQ(listed.exitCode, 0) << Describe(listed);
    EXPECT_NE(listed.out.find("45.00"), std::string::npos) << listed.out;
}

// One damage per case: at and value change a single byte, cut shortens the file. npos switches the
// one or the other off.
struct RefusedCase {
    const char* name;
    std::size_t at;  // byte of the factory file "Default.vstpreset" to change (npos: none)
    char value;      // its new value
    std::size_t cut; // bytes to keep (npos: all)
    const char* message;
};

// GoogleTest finds this by the argument's namespace and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class PresetRefusedTest : public testing::TestWithParam<RefusedCase> {};

// A damaged or foreign preset file is refused with a reason by both tools, and nothing is written.
TEST_P(PresetRefusedTest, ChangesNothing) {
    const RefusedCase& c = GetParam();
    ScratchFolder folder;
    std::string bytes = FileText((kFactoryFolder / "Default.vstpreset").string());
    // npos is no index into the string, so the cases that only cut the file must skip this.
    if (c.at != std::string::npos) {
        bytes[c.at] = c.value;
    }
    // With npos as its length substr returns the whole string, so the cases that only change a
    // byte need no branch.
    bytes = bytes.substr(0, c.cut);
    std::ofstream(folder.File("bad.vstpreset"), std::ios::binary) << bytes;
    // An output that already exists shows that a refusal neither empties nor replaces it.
    std::ofstream(folder.File("out.state")) << "keep";

    const ToolRun run = Convert(folder.File("bad.vstpreset"), folder.File("out.state"));
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << Describe(run);
    EXPECT_EQ(FileText(folder.File("out.state")), "keep");

    // The same file through the other tool, which also has to refuse it before it touches the file
    // that --save-state names.
    const ToolRun render =
        Render({"--load-state", folder.File("bad.vstpreset"), "--save-state", folder.File("out.state")});
    EXPECT_EQ(render.exitCode, 1) << Describe(render);
    EXPECT_EQ(FileText(folder.File("out.state")), "keep");
    // Only the two files made here may be left, so a forgotten temporary file would fail the test.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"bad.vstpreset", "out.state"}));
}

// The offsets follow the layout of a .vstpreset file. Its class ID begins at byte 8, so byte 9 is
// the second character of the ID. The header is 48 bytes long, so byte 48 is the first byte of the
// state's version code, and a cut at 60 keeps only 12 bytes of the state. A change of the header
// or the state moves these numbers.
INSTANTIATE_TEST_SUITE_P(
    Cases, PresetRefusedTest,
    testing::Values(RefusedCase{"ForeignClass", 9, '0', std::string::npos, "for another plug-in"},
                    RefusedCase{"TruncatedList", std::string::npos, 0, 200, "truncated"},
                    RefusedCase{"CutInTheState", std::string::npos, 0, 60, "truncated"},
                    RefusedCase{"StateOfAnotherVersion", 48, 'x', std::string::npos,
                                "not a state of Cindermill"}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

TEST(PresetToolTest, RefusesInputsThatAreNoPreset) {
    ScratchFolder folder;
    std::ofstream(folder.File("short.state"), std::ios::binary) << std::string("\x13\x27\0\0\1", 5);
    std::ofstream(folder.File("words.txt")) << "hello, world";
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{folder.File("short.state"), "-o", folder.File("x.txt")},
         "has 5 bytes; a state of Cindermill 1.0.3 has 48"},
        {{folder.File("words.txt"), "-o", folder.File("x.state")}, "naming a parameter"},
        {{folder.File("missing"), "-o", folder.File("x.state")}, "not found"},
        {{folder.File("words.txt"), "-o", folder.File("./words.txt"), "--to", "text"},
         "would overwrite the input"},
    };
    for (const auto& [arguments, message] : cases) {
        const ToolRun run = RunTool(kPresetTool, arguments);
        EXPECT_EQ(run.exitCode, 1) << Describe(run);
        EXPECT_NE(run.err.find(message), std::string::npos) << Describe(run);
    }
    const ToolRun noForm = RunTool(kPresetTool, {folder.File("words.txt"), "-o", folder.File("x.bin")});
    EXPECT_EQ(noForm.exitCode, 2) << Describe(noForm);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"short.state", "words.txt"}));
}

} // namespace
} // namespace cindermill::tooltest
