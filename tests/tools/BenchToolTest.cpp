// cindermill-bench in its quick mode, so that it keeps building and running; its JSON is checked, and its
// comparison with another plug-in (modules of this build, and Ardour's when the system has them).

#include "tests/tools/MiniJson.h"
#include "tests/tools/ToolRunner.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace cindermill::tooltest {
namespace {

// Modes, precisions, rates and block sizes are left to the tool's quick defaults, which are the
// grid under test. Oversampling and latency are pinned because the tuple below does not tell them
// apart. JSON on stdout moves the table to stderr, so each stream is checked for its own content.
TEST(BenchToolTest, QuickRunReportsEveryCombinationAsJson) {
    const ToolRun run =
        RunTool(CINDERMILL_BENCH_TOOL, {"--plugin", CINDERMILL_TEST_MODULE, "--quick", "--oversampling", "4",
                                        "--latency", "fixed", "--json", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("ns/sample"), std::string::npos) << run.err; // the table, on stderr here

    const auto report = JsonReader::Parse(run.out);
    // An ASSERT, because the lines below dereference the report; an EXPECT would carry on into an
    // empty result.
    ASSERT_TRUE(report) << run.out;
    ASSERT_NE(report->Find("quick"), nullptr);
    EXPECT_TRUE(report->Find("quick")->boolean);
    ASSERT_NE(report->Find("host_bypass"), nullptr);
    EXPECT_FALSE(report->Find("host_bypass")->boolean);
    const Json* repetitions = report->Find("repetitions");
    const Json* results = report->Find("results");
    ASSERT_NE(repetitions, nullptr);
    ASSERT_NE(results, nullptr);

    // Mode, precision, rate and block size of each row; equal rows collapse into one entry, which
    // is what exposes duplicates further down.
    std::set<std::tuple<int, int, int, int>> seen;
    for (const Json& result : results->items) {
        // A missing member becomes NaN instead of a null dereference. NaN compares false with
        // everything, so the positive-time and realtime checks below then fail.
        const auto number = [&result](const char* name) {
            const Json* member = result.Find(name);
            return member != nullptr ? member->number : std::nan("");
        };
        const double ns = number("ns_per_sample");
        const double rate = number("sample_rate");
        EXPECT_GT(ns, 0.0);
        // The factor is the number of seconds of audio processed per second of work, 1e9 / (ns *
        // rate). At 100 ns per sample and 48000 Hz, one second of audio costs 4.8 ms, the factor
        // is about 208.3 and the product comes back to 1. The tolerance leaves room for rounded
        // figures in the JSON.
        EXPECT_NEAR(number("realtime_factor") * ns * rate / 1e9, 1.0, 1e-3);
        ASSERT_NE(result.Find("ns_per_sample_runs"), nullptr);
        EXPECT_EQ(result.Find("ns_per_sample_runs")->items.size(),
                  static_cast<std::size_t>(repetitions->number));
        seen.emplace(static_cast<int>(number("mode")), static_cast<int>(number("precision")),
                     static_cast<int>(rate), static_cast<int>(number("block_size")));
    }
    // Both sizes are needed: an extra duplicate row raises this count but not the set's, and a
    // duplicate in place of another row keeps 72 here but shrinks the set.
    EXPECT_EQ(results->items.size(), 72u);
    EXPECT_EQ(seen.size(), 72u); // 4 modes x 2 precisions x 3 rates x 3 block sizes, each once
    // The sizes alone would accept 72 wrong combinations; these loops name the one that is
    // missing.
    for (const int mode : {0, 1, 2, 3}) {
        for (const int bits : {32, 64}) {
            for (const int rate : {44100, 48000, 96000}) {
                for (const int block : {64, 512, 4096}) {
                    EXPECT_EQ(seen.count({mode, bits, rate, block}), 1u)
                        << mode << " " << bits << " " << rate << " " << block;
                }
            }
        }
    }
}

// One value on each axis gives exactly one row. The first test expects host_bypass to be false
// without the option, so the two together show that the report follows the flag.
TEST(BenchToolTest, MeasuresWithTheHostBypassOn) {
    const ToolRun run =
        RunTool(CINDERMILL_BENCH_TOOL, {"--plugin", CINDERMILL_TEST_MODULE, "--quick", "--host-bypass",
                                        "--modes", "0", "--rates", "48000", "--blocks", "512", "--precisions",
                                        "32", "--oversampling", "4", "--latency", "fixed", "--json", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("host bypass on"), std::string::npos) << run.err;
    const auto report = JsonReader::Parse(run.out);
    ASSERT_TRUE(report) << run.out;
    ASSERT_NE(report->Find("host_bypass"), nullptr);
    EXPECT_TRUE(report->Find("host_bypass")->boolean);
    ASSERT_NE(report->Find("results"), nullptr);
    EXPECT_EQ(report->Find("results")->items.size(), 1u);
}

// Runs the same automated measurement on the VST 3 module and the LV2 bundle. Two block sizes with
// one value on the other axes give two rows.
TEST(BenchToolTest, MeasuresWithAutomationInEveryBlock) {
    for (const char* module : {CINDERMILL_TEST_MODULE, CINDERMILL_TEST_LV2_BUNDLE}) {
        SCOPED_TRACE(module);
        const ToolRun run =
            RunTool(CINDERMILL_BENCH_TOOL, {"--plugin", module, "--quick", "--automation", "--modes", "0",
                                            "--rates", "48000", "--blocks", "64,512", "--precisions", "32",
                                            "--oversampling", "4", "--latency", "fixed", "--json", "-"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("automated in every block"), std::string::npos) << run.err;
        const auto report = JsonReader::Parse(run.out);
        ASSERT_TRUE(report) << run.out;
        ASSERT_NE(report->Find("automation"), nullptr);
        EXPECT_TRUE(report->Find("automation")->boolean);
        ASSERT_NE(report->Find("results"), nullptr);
        EXPECT_EQ(report->Find("results")->items.size(), 2u);
    }
}

// The status is 1, for a request that parses but cannot be carried out; bad syntax gives 2, as the
// misspelt option at the end of these tests shows. The JSON is meant for a file here, so stdout is
// where the table would appear, and its label must be absent.
TEST(BenchToolTest, UnwritableJsonFailsBeforeMeasuring) {
    const ToolRun run =
        RunTool(CINDERMILL_BENCH_TOOL, {"--plugin", CINDERMILL_TEST_MODULE, "--json", "/nowhere/x.json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("ns/sample"), std::string::npos) << "nothing was measured";
}

// No precision is asked for, so the tool itself has to narrow the run to 32 bits: 1 mode x 1 rate
// x 3 block sizes is 3 rows, where both precisions would give 6.
TEST(BenchToolTest, MeasuresTheLv2BundleIn32BitSamples) {
    const ToolRun run = RunTool(CINDERMILL_BENCH_TOOL,
                                {"--plugin", CINDERMILL_TEST_LV2_BUNDLE, "--quick", "--modes", "1", "--rates",
                                 "48000", "--oversampling", "4", "--latency", "fixed", "--json", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto report = JsonReader::Parse(run.out);
    ASSERT_TRUE(report) << run.out;
    const Json* module = report->Find("module");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(module->text.find("Cindermill.lv2/cindermill.so"), std::string::npos) << module->text;
    const Json* results = report->Find("results");
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->items.size(), 3u); // the three block sizes, 32-bit only
    for (const Json& result : results->items) {
        ASSERT_NE(result.Find("precision"), nullptr);
        EXPECT_EQ(result.Find("precision")->number, 32.0);
        EXPECT_GT(result.Find("ns_per_sample")->number, 0.0);
    }

    // Left to its defaults the tool drops 64-bit samples for an LV2 plug-in, but an explicit
    // request for them must fail rather than be narrowed silently.
    const ToolRun wide = RunTool(CINDERMILL_BENCH_TOOL,
                                 {"--plugin", CINDERMILL_TEST_LV2_BUNDLE, "--quick", "--precisions", "64"});
    EXPECT_EQ(wide.exitCode, 1);
    EXPECT_NE(wide.err.find("cannot process 64-bit samples"), std::string::npos) << wide.err;
}

// The one case of the speed comparison, quick: mode C, 4x, Fixed, 48 kHz, 32 bits, 512 frames.
std::vector<std::string> CompareCase(const std::string& plugin, const std::string& other) {
    // The precision is the one axis not fixed by an option. The single row that ExpectComparedRow
    // requires therefore depends on one side being an LV2 plug-in, which keeps the run to 32 bits;
    // two VST 3 modules would not be held to that.
    return {"--plugin", plugin,      "--quick", "--modes",        "2", "--rates",
            "48000",    "--blocks",  "512",     "--oversampling", "4", "--latency",
            "fixed",    "--compare", other,     "--json",         "-"};
}

// An environment variable for the tool runs of one test, as it was afterwards.
class EnvironmentForTest {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; the tests pass
    // string literals.
    EnvironmentForTest(const char* name, const std::string& value) : mName(name) {
        // The old value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv(name)) {
            mOld = old;
        }
        setenv(name, value.c_str(), 1);
    }
    // A copy would restore the variable a second time, and possibly while the other object still
    // needs it set.
    EnvironmentForTest(const EnvironmentForTest&) = delete;
    EnvironmentForTest& operator=(const EnvironmentForTest&) = delete;
    ~EnvironmentForTest() {
        // A variable that was set to an empty string is set to empty again, and one that did not
        // exist is removed; programs can tell the two apart.
        if (mOld) {
            setenv(mName, mOld->c_str(), 1);
        } else {
            unsetenv(mName);
        }
    }

private:
    const char* mName;
    // Holds no value when the variable was not set before.
    std::optional<std::string> mOld;
};

// A folder holding only a link to the built LV2 bundle, for LV2_PATH.
class Lv2Folder {
public:
    Lv2Folder() {
        // A relative link target is resolved from the folder that holds the link, not from the
        // working directory, so the bundle's path is made absolute first. The link's name
        // reappears in the module path that the URI test expects.
        std::filesystem::create_directory_symlink(std::filesystem::absolute(CINDERMILL_TEST_LV2_BUNDLE),
                                                  mFolder.Path() / "Cindermill.lv2");
    }
    // LV2_PATH lists folders that contain bundles, so this is the parent folder and not the link
    // itself.
    [[nodiscard]] std::string Path() const { return mFolder.Path().string(); }

private:
    // Constructed before the constructor's body runs, which needs the folder to put the link in.
    ScratchFolder mFolder;
};

// The comparison's report: one row, the other plug-in's figures beside the effect's.
void ExpectComparedRow(const ToolRun& run, const std::string& format, const std::string& plugin) {
    // An ASSERT in a helper returns from the helper only; the calling test goes on, so a caller
    // that uses the report afterwards has to check it again.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Which side wins depends on the machine and the moment, so either wording passes.
    const bool worded = run.err.find("times faster") != std::string::npos ||
                        run.err.find("times slower") != std::string::npos;
    EXPECT_TRUE(worded) << run.err;
    const auto report = JsonReader::Parse(run.out);
    ASSERT_TRUE(report) << run.out;
    const Json* compare = report->Find("compare");
    ASSERT_NE(compare, nullptr) << run.out;
    ASSERT_NE(compare->Find("format"), nullptr);
    EXPECT_EQ(compare->Find("format")->text, format);
    ASSERT_NE(compare->Find("plugin"), nullptr);
    EXPECT_EQ(compare->Find("plugin")->text, plugin);
    const Json* results = report->Find("results");
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->items.size(), 1u);
    const Json& row = results->items.front();
    for (const char* name : {"ns_per_sample", "compare_ns_per_sample", "speed_ratio", "precision"}) {
        ASSERT_NE(row.Find(name), nullptr) << name;
    }
    EXPECT_EQ(row.Find("precision")->number, 32.0);
    EXPECT_GT(row.Find("compare_ns_per_sample")->number, 0.0);
    // The ratio is the other plug-in's time over the effect's, so above 1 the effect is faster: 50
    // ns against 100 ns gives 2.0, and 2.0 * 50 is 100 again. The tolerance is relative, one part
    // in a thousand of the other plug-in's time, here 0.1 ns.
    EXPECT_NEAR(row.Find("speed_ratio")->number * row.Find("ns_per_sample")->number,
                row.Find("compare_ns_per_sample")->number, 1e-3 * row.Find("compare_ns_per_sample")->number);
    ASSERT_NE(row.Find("compare_ns_per_sample_runs"), nullptr);
    EXPECT_EQ(row.Find("compare_ns_per_sample_runs")->items.size(),
              static_cast<std::size_t>(report->Find("repetitions")->number));
}

TEST(BenchToolTest, ComparesTheEffectWithAnotherModuleInTheSameRun) {
    // Either format against the other; an LV2 plug-in on either side keeps the run to 32-bit samples.
    const struct {
        const char* plugin;
        const char* other;
        // The expected format and name describe the module given to --compare, not the one given
        // to --plugin: a VST 3 module is reported by its name, an LV2 plug-in by its URI.
        const char* format;
        const char* name;
    } cases[] = {
        {CINDERMILL_TEST_LV2_BUNDLE, CINDERMILL_TEST_MODULE, "VST 3", "Cindermill"},
        {CINDERMILL_TEST_MODULE, CINDERMILL_TEST_LV2_BUNDLE, "LV2",
         "https://marrowline.example/lv2/cindermill"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugin);
        ExpectComparedRow(RunTool(CINDERMILL_BENCH_TOOL, CompareCase(c.plugin, c.other)), c.format, c.name);
    }
}

TEST(BenchToolTest, ComparesWithAnLv2PluginFoundByItsUri) {
    // Declared before the variable that points at it, so that on leaving the test LV2_PATH is
    // restored first and the folder goes afterwards.
    const Lv2Folder folder;
    const EnvironmentForTest path("LV2_PATH", folder.Path());
    const std::string uri = "https://marrowline.example/lv2/cindermill";
    const ToolRun run = RunTool(CINDERMILL_BENCH_TOOL, CompareCase(CINDERMILL_TEST_MODULE, uri));
    ExpectComparedRow(run, "LV2", uri);
    const auto report = JsonReader::Parse(run.out);
    // Parsed and checked again because the helper hands back neither the report nor its verdict.
    ASSERT_TRUE(report);
    EXPECT_NE(report->Find("compare")->Find("module")->text.find("Cindermill.lv2/cindermill.so"),
              std::string::npos);
}

TEST(BenchToolTest, ComparesWithForeignStereoLv2Plugins) {
    // Plug-ins that ship with Ardour, with none of our ports: a reverb (control ports only), and a
    // compressor with a side-chain input and control outputs, named by its URI and by its bundle (whose
    // other plug-in is mono).
    if (!std::filesystem::exists("/usr/lib/lv2/a-reverb.lv2") ||
        !std::filesystem::exists("/usr/lib/lv2/a-comp.lv2/a-comp#stereo.ttl")) {
        GTEST_SKIP() << "no Ardour plug-ins under /usr/lib/lv2 on this system";
    }
    const EnvironmentForTest path("LV2_PATH", "/usr/lib/lv2");
    ExpectComparedRow(
        RunTool(CINDERMILL_BENCH_TOOL, CompareCase(CINDERMILL_TEST_MODULE, "urn:ardour:a-reverb")), "LV2",
        "urn:ardour:a-reverb");
    // The compressor keeps a few blocks to the end (a leak of its own, seen under the leak checker); the
    // host's side of the same code is checked with the leak checker on above.
    const std::string old = std::getenv("ASAN_OPTIONS") != nullptr ? std::getenv("ASAN_OPTIONS") : "";
    // Appended after a colon so that options already set stay in force: "abort_on_error=1" becomes
    // "abort_on_error=1:detect_leaks=0". Declared after the reverb's run, which therefore keeps
    // the leak checker as it was.
    const EnvironmentForTest leaks("ASAN_OPTIONS", old + (old.empty() ? "" : ":") + "detect_leaks=0");
    // Both spellings must end at the same URI; for the bundle's path the tool has to pick the
    // stereo plug-in by itself.
    for (const std::string& other :
         {std::string("urn:ardour:a-comp#stereo"), std::string("/usr/lib/lv2/a-comp.lv2")}) {
        SCOPED_TRACE(other);
        ExpectComparedRow(RunTool(CINDERMILL_BENCH_TOOL, CompareCase(CINDERMILL_TEST_MODULE, other)), "LV2",
                          "urn:ardour:a-comp#stereo");
    }
}

// The text of a file of the built LV2 bundle.
std::string BundleFile(const std::string& name) {
    // A file that cannot be opened yields an empty string, not an error.
    std::ifstream in(std::filesystem::path(CINDERMILL_TEST_LV2_BUNDLE) / name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// text with every from replaced by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again: "a" to "aa" turns "a" into "aa" and stops. The searched text
    // must not be empty, as it would match at every position.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A copy of the built LV2 bundle in folder.
std::filesystem::path CopyOfTheBundle(const ScratchFolder& folder, const std::string& name) {
    const std::filesystem::path copy = folder.Path() / name;
    // A real copy and not a link as in Lv2Folder, since the tests rewrite its files and must not
    // touch the built bundle. Without the recursive option only the files directly in the bundle
    // are copied.
    std::filesystem::copy(CINDERMILL_TEST_LV2_BUNDLE, copy);
    return copy;
}

TEST(BenchToolTest, ABundleOfSeveralStereoPluginsIsNamedByAUri) {
    // A copy of the bundle with a second stereo plug-in described beside the first.
    const ScratchFolder scratch;
    const std::filesystem::path copy = CopyOfTheBundle(scratch, "Twins.lv2");
    // The closing bracket in the searched text keeps the mono plug-in's longer URI from matching.
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // tool reads it.
    std::ofstream(copy / "twin.ttl") << Replaced(
        BundleFile("cindermill.ttl"), "<https://marrowline.example/lv2/cindermill>", "<urn:test:twin>");
    // Append mode keeps the two plug-ins already declared, as well as the prefixes that the added
    // line uses.
    std::ofstream(copy / "manifest.ttl", std::ios::app)
        << "\n<urn:test:twin> a lv2:Plugin ; lv2:binary <cindermill.so> ; rdfs:seeAlso <twin.ttl> .\n";

    const ToolRun run = RunTool(CINDERMILL_BENCH_TOOL, CompareCase(CINDERMILL_TEST_MODULE, copy.string()));
    EXPECT_EQ(run.exitCode, 1);
    // Three are the stereo plug-in, the mono one and the twin: the count covers the whole bundle,
    // though the choice fails because two of them are stereo.
    EXPECT_NE(run.err.find("holds 3 LV2 plug-ins; name one by its URI"), std::string::npos) << run.err;
}

TEST(BenchToolTest, ABundleOfSeveralMonoPluginsIsRefused) {
    // A copy of the bundle that declares only the mono plug-in and a second mono plug-in beside it.
    const ScratchFolder scratch;
    const std::filesystem::path copy = CopyOfTheBundle(scratch, "Monos.lv2");
    const std::string subject = "<https://marrowline.example/lv2/cindermill-mono>";
    // Here the mono subject is the one renamed, so the twin is mono too.
    std::ofstream(copy / "twin.ttl") << Replaced(BundleFile("cindermill.ttl"), subject,
                                                 "<urn:test:mono-twin>");
    // Opened without append, so the old manifest is replaced and the stereo plug-in is no longer
    // declared, even though cindermill.ttl still describes it. The prefixes go with the old text
    // and have to be written again.
    std::ofstream(copy / "manifest.ttl")
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        << subject << " a lv2:Plugin ; lv2:binary <cindermill.so> ; rdfs:seeAlso <cindermill.ttl> .\n"
        << "<urn:test:mono-twin> a lv2:Plugin ; lv2:binary <cindermill.so> ; rdfs:seeAlso <twin.ttl> .\n";

    const ToolRun run = RunTool(CINDERMILL_BENCH_TOOL, CompareCase(CINDERMILL_TEST_MODULE, copy.string()));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("holds 2 LV2 plug-ins, none of them stereo"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << "nothing was measured";
}

TEST(BenchToolTest, RefusesAnEventBufferLargerThanItOffers) {
    // A copy of the bundle whose stereo plug-in has one more port, an event input asking for 100 MB.
    const ScratchFolder scratch;
    const std::filesystem::path copy = CopyOfTheBundle(scratch, "Hungry.lv2");
    // Turtle statements about one subject add up, so this gives the existing plug-in another port
    // without editing its description. The index 25 is repeated in the expected message; a change
    // to the bundle's ports has to be followed in both places.
    std::ofstream(copy / "cindermill.ttl", std::ios::app)
        << "\n<https://marrowline.example/lv2/cindermill> lv2:port [ a lv2:InputPort , atom:AtomPort ; "
           "atom:bufferType atom:Sequence ; lv2:index 25 ; lv2:symbol \"events\" ; lv2:name \"Events\" ; "
           "<http://lv2plug.in/ns/ext/resize-port#minimumSize> 100000000 ] .\n";
    const ToolRun run = RunTool(CINDERMILL_BENCH_TOOL, CompareCase(CINDERMILL_TEST_MODULE, copy.string()));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("asks for an event buffer of 100000000 bytes on port 25"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "") << "nothing was measured";
}

TEST(BenchToolTest, RefusesAPluginItCannotCompareWith) {
    const Lv2Folder folder;
    // The system folder joins the path, after a colon, only when the instrument used in the last
    // case is installed.
    const EnvironmentForTest path(
        "LV2_PATH",
        folder.Path() + (std::filesystem::exists("/usr/lib/lv2/a-fluidsynth.lv2") ? ":/usr/lib/lv2" : ""));
    const struct {
        std::string other;
        std::string message;
    } cases[] = {
        {"/nowhere/Other.vst3", "module not found"},
        {"urn:nowhere:plugin", "no LV2 plug-in urn:nowhere:plugin in LV2_PATH"},
        {"https://marrowline.example/lv2/cindermill-mono",
         "is not stereo: it has 1 audio input and 1 output"},
        // An instrument of Ardour's that needs the worker, which the tool does not offer.
        {"urn:ardour:a-fluidsynth", "needs a feature the bench tool does not offer"},
    };
    for (const auto& c : cases) {
        // Without the instrument the tool would report an unknown URI instead of the missing
        // feature, so only this case is left out and the others still run.
        if (c.other == "urn:ardour:a-fluidsynth" &&
            !std::filesystem::exists("/usr/lib/lv2/a-fluidsynth.lv2")) {
            continue;
        }
        SCOPED_TRACE(c.other);
        const ToolRun run = RunTool(CINDERMILL_BENCH_TOOL, CompareCase(CINDERMILL_TEST_MODULE, c.other));
        EXPECT_EQ(run.exitCode, 1);
        // The prefix shows that the tool blames the module given to --compare and not the one
        // being measured.
        EXPECT_NE(run.err.find("the plug-in to compare with: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "nothing was measured";
    }

    // A misspelt option is a syntax error, hence status 2 where the refusals above give 1.
    const ToolRun misspelt = RunTool(CINDERMILL_BENCH_TOOL, {"--compar", CINDERMILL_TEST_MODULE});
    EXPECT_EQ(misspelt.exitCode, 2);
    EXPECT_NE(misspelt.err.find("did you mean --compare?"), std::string::npos) << misspelt.err;
}

} // namespace
} // namespace cindermill::tooltest
