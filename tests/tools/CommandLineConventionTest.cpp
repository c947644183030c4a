// The command line every tool shares: --version from the product's one identity, long options with '='
// or a blank, bundled and attached short options, and bad syntax answered with exit status 2, the
// nearest option or parameter name and one usage line rather than the whole help. Each case runs a
// built tool as a subprocess.

#include "effect/CindermillIdentity.h"
#include "tests/tools/ToolRunner.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>

namespace cindermill::tooltest {
namespace {

namespace fs = std::filesystem;

const std::string kModule = CINDERMILL_TEST_MODULE;

struct Tool {
    const char* name;
    const char* path;
};

const Tool kRender{"cindermill-render", CINDERMILL_RENDER_TOOL};
const Tool kPreset{"cindermill-preset", CINDERMILL_PRESET_TOOL};
const Tool kSnapshot{"cindermill-snapshot", CINDERMILL_SNAPSHOT_TOOL};
const Tool kBench{"cindermill-bench", CINDERMILL_BENCH_TOOL};

std::string Describe(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
}

struct ConventionCase {
    const char* name;
    Tool tool;
    std::vector<std::string> arguments; // "@" begins a name in the scratch folder
    int exitCode;
    std::string output;  // part of stdout (a success) or stderr (a failure)
    const char* written; // a file the run writes in the scratch folder, or null
};

void PrintTo(const ConventionCase& c, std::ostream* os) {
    *os << c.name;
}

class ConventionTest : public testing::TestWithParam<ConventionCase> {};

TEST_P(ConventionTest, EveryToolFollowsIt) {
    const ConventionCase& c = GetParam();
    ScratchFolder folder;
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        const std::size_t at = argument.find('@');
        arguments.push_back(at == std::string::npos
                                ? argument
                                : argument.substr(0, at) + folder.File(argument.substr(at + 1)));
    }
    const ToolRun run = RunTool(c.tool.path, arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
    if (c.exitCode == 0) {
        EXPECT_NE(run.out.find(c.output), std::string::npos) << Describe(run);
        EXPECT_EQ(run.err, "") << Describe(run);
    } else {
        EXPECT_NE(run.err.find(c.output), std::string::npos) << Describe(run);
    }
    if (c.exitCode == 2) {
        // One message, one usage line, where the help is: not the whole help.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 3) << Describe(run);
        EXPECT_NE(run.err.find("\nUsage: " + std::string(c.tool.name) + " "), std::string::npos)
            << Describe(run);
        EXPECT_NE(run.err.find("Try '" + std::string(c.tool.name) + " --help' for more.\n"),
                  std::string::npos);
        EXPECT_EQ(run.out, "");
    }
    if (c.written != nullptr) {
        EXPECT_TRUE(fs::is_regular_file(folder.File(c.written))) << Describe(run);
    }
}

const std::string kVersionLine = std::string(identity::kVersionText.text) + "\n";

const ConventionCase kCases[] = {
    // --version everywhere, from the product's identity.
    {"RenderVersion", kRender, {"--version"}, 0, "cindermill-render " + kVersionLine, nullptr},
    {"PresetVersion", kPreset, {"--version"}, 0, "cindermill-preset " + kVersionLine, nullptr},
    {"SnapshotVersion", kSnapshot, {"--version"}, 0, "cindermill-snapshot " + kVersionLine, nullptr},
    {"BenchVersion", kBench, {"--version"}, 0, "cindermill-bench " + kVersionLine, nullptr},
    // --help everywhere, on stdout.
    {"RenderHelp", kRender, {"-h"}, 0, "Usage: cindermill-render", nullptr},
    {"PresetHelp", kPreset, {"--help"}, 0, "Usage: cindermill-preset", nullptr},
    {"SnapshotHelp", kSnapshot, {"--help"}, 0, "Usage: cindermill-snapshot", nullptr},
    {"BenchHelp", kBench, {"--help"}, 0, "Usage: cindermill-bench", nullptr},
    // --name=value as --name value.
    {"RenderEquals",
     kRender,
     {"--plugin=" + kModule, "--generate=sine", "--length=0.05", "--output=@out.wav", "--set=Saturation=30"},
     0,
     "set      Saturation = 30",
     "out.wav"},
    {"PresetEquals", kPreset, {"--factory=Lows Warm", "--to=text", "--output=@out.txt"}, 0, "", "out.txt"},
    {"SnapshotEquals",
     kSnapshot,
     {"--plugin=" + kModule, "--scale=0.75", "--output=@out.png"},
     0,
     "",
     "out.png"},
    {"BenchEquals",
     kBench,
     {"--plugin=" + kModule, "--modes=0", "--precisions=32", "--rates=44100", "--blocks=512",
      "--repetitions=1", "--seconds=0.01", "--json=@out.json"},
     0,
     "JSON written to",
     "out.json"},
    // Short options bundled (-qo FILE) and with their value attached (-oFILE).
    {"RenderBundled",
     kRender,
     {"-p", kModule, "-gsine", "--length", "0.05", "-qo", "@out.wav"},
     0,
     "",
     "out.wav"},
    {"RenderBundledAttached",
     kRender,
     {"-p" + kModule, "-ggenerate", "-qo@out.wav"},
     2,
     "unknown signal",
     nullptr},
    {"PresetAttached", kPreset, {"--factory", "Default", "-o@out.state"}, 0, "", "out.state"},
    {"SnapshotAttached", kSnapshot, {"-p" + kModule, "-sSaturation=40", "-o@out.png"}, 0, "", "out.png"},
    {"BenchBundled",
     kBench,
     {"-qp", kModule, "--modes", "0", "--precisions", "32", "--rates", "44100", "--blocks", "64"},
     0,
     "3 repetitions of 0.1 s",
     nullptr},
    {"PresetBundleWithAnUnknownLetter", kPreset, {"-lx"}, 2, "unknown option -x in -lx", nullptr},
    // A typo gets the nearest option, exit status 2 and the usage line.
    {"RenderTypo",
     kRender,
     {"--outptu", "x.wav"},
     2,
     "unknown option --outptu (did you mean --output?)",
     nullptr},
    {"PresetTypo", kPreset, {"--nmae", "x"}, 2, "unknown option --nmae (did you mean --name?)", nullptr},
    {"SnapshotTypo",
     kSnapshot,
     {"--scael", "2"},
     2,
     "unknown option --scael (did you mean --scale?)",
     nullptr},
    {"BenchTypo",
     kBench,
     {"--repetitons=3"},
     2,
     "unknown option --repetitons (did you mean --repetitions?)",
     nullptr},
    {"RenderCutShort",
     kRender,
     {"--gen", "sine"},
     2,
     "unknown option --gen (did you mean --generate?)",
     nullptr},
    {"RenderMissingValue", kRender, {"-qo"}, 2, "-o needs a value", nullptr},
    {"PresetFlagWithAValue", kPreset, {"--list=all"}, 2, "--list takes no value", nullptr},
    // A mistyped parameter or value gets the nearest name; the settings are checked against the module
    // when it runs (exit status 1).
    {"RenderParameterTypo",
     kRender,
     {"-p", kModule, "--set", "Saturaton=30", "--save-state", "@x.state"},
     1,
     "unknown parameter \"Saturaton\" (did you mean \"Saturation\"?)",
     nullptr},
    {"SnapshotParameterTypo",
     kSnapshot,
     {"-p", kModule, "--set", "in gian=3", "-o", "@x.png"},
     1,
     "unknown parameter \"in gian\" (did you mean \"In Gain\"?)",
     nullptr},
    {"RenderValueTypo",
     kRender,
     {"-p", kModule, "--set", "Bypass=onn", "--save-state", "@x.state"},
     1,
     "did you mean \"on\"?",
     nullptr},
    {"PresetFactoryTypo",
     kPreset,
     {"--factory", "Air Sizzel", "-o", "@x.txt"},
     1,
     "no factory preset \"Air Sizzel\" (did you mean \"Air Sizzle\"?)",
     nullptr},
    {"RenderPresetTypo",
     kRender,
     {"-p", kModule, "--preset", "air sizle", "--save-state", "@x.state"},
     1,
     "no preset \"air sizle\" (did you mean \"Air Sizzle\"?)",
     nullptr},
    // One rule for numbers: a sign, but only one.
    {"RenderPlusNumber",
     kRender,
     {"-p", kModule, "-g", "sine", "--length", "+0.05", "-qo", "@out.wav"},
     0,
     "",
     "out.wav"},
    {"RenderTwoSigns",
     kRender,
     {"-g", "sine", "--length", "+-1", "-o", "x.wav"},
     2,
     "--length needs a number, not \"+-1\"",
     nullptr},
    {"BenchPlusNumber", kBench, {"--repetitions", "+-3"}, 2, "--repetitions needs a count", nullptr},
    {"SnapshotPlusNumber", kSnapshot, {"--scale", "+2", "-o", "@out.png", "-p", kModule}, 0, "", "out.png"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConventionTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ConventionCase>& param) {
                             return std::string(param.param.name);
                         });

// Every option a tool's help lists on its option lines is one its parser knows (the help, the parser's
// table and the completion, which reads the help, cannot drift apart). Each is given "=1" and followed
// by an unknown option, so that nothing runs: what is refused must be the unknown one, or a value.
TEST(ConventionTest, EveryOptionTheHelpListsIsKnown) {
    for (const Tool& tool : {kRender, kPreset, kSnapshot, kBench}) {
        const ToolRun help = RunTool(tool.path, {"--help"});
        ASSERT_EQ(help.exitCode, 0) << Describe(help);
        std::vector<std::string> options;
        std::size_t start = 0;
        while (start < help.out.size()) {
            const std::size_t end = std::min(help.out.find('\n', start), help.out.size());
            const std::string line = help.out.substr(start, end - start);
            start = end + 1;
            const std::size_t first = line.find_first_not_of(' ');
            if (first < 2 || first == std::string::npos ||
                (line[first] != '-' && !line.starts_with("  INPUT"))) {
                continue;
            }
            for (std::size_t at = line.find("--"); at != std::string::npos; at = line.find("--", at + 2)) {
                std::size_t stop = at + 2;
                while (stop < line.size() &&
                       (std::isalnum(static_cast<unsigned char>(line[stop])) != 0 || line[stop] == '-')) {
                    ++stop;
                }
                if (stop > at + 2) {
                    options.push_back(line.substr(at, stop - at));
                }
            }
        }
        EXPECT_GT(options.size(), 4u) << tool.name;
        for (const std::string& option : options) {
            const ToolRun run = RunTool(tool.path, {option + "=1", "--zz-unknown"});
            EXPECT_EQ(run.err.find("unknown option " + option + " "), std::string::npos)
                << tool.name << Describe(run);
            EXPECT_EQ(run.err.find("unknown option " + option + "\n"), std::string::npos)
                << tool.name << Describe(run);
        }
    }
}

// The snapshot tool names no option it does not have, also where it reports a setting it cannot take.
TEST(ConventionTest, SnapshotMessagesNameOnlyItsOwnOptions) {
    ScratchFolder folder;
    const ToolRun run =
        RunTool(kSnapshot.path, {"-p", kModule, "--set", "Nothing=1", "-o", folder.File("x.png")});
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_EQ(run.err.find("--list"), std::string::npos) << Describe(run);
    EXPECT_NE(run.err.find("\"Saturation Mode\""), std::string::npos)
        << "the parameters are named" << Describe(run);
}

// What a tool prints on stdout and could not write there (here a device that is always full) is a
// failure, not a success: a script reading the list or the JSON must not take nothing for the answer.
TEST(ConventionTest, AnOutputThatCannotBeWrittenIsAFailure) {
    const struct {
        Tool tool;
        std::vector<std::string> arguments;
    } cases[] = {
        {kRender, {"--version"}}, {kRender, {"--help"}},   {kPreset, {"--list"}},
        {kBench, {"--help"}},     {kSnapshot, {"--help"}},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.tool.path, c.arguments, ToolSetup{"", "", "/dev/full"});
        EXPECT_EQ(run.exitCode, 1) << c.tool.name << " " << c.arguments.front() << "\n" << Describe(run);
        EXPECT_NE(run.err.find(std::string(c.tool.name) + ": error: cannot write to standard output"),
                  std::string::npos)
            << Describe(run);
    }
}

} // namespace
} // namespace cindermill::tooltest
