// cindermill-bench in its quick mode, so that it keeps building and running; its JSON is checked.

#include "tests/tools/MiniJson.h"
#include "tests/tools/ToolRunner.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace cindermill::tooltest {
namespace {

TEST(BenchToolTest, QuickRunReportsEveryCombinationAsJson) {
    const ToolRun run =
        RunTool(CINDERMILL_BENCH_TOOL, {"--plugin", CINDERMILL_TEST_MODULE, "--quick", "--oversampling", "4",
                                        "--latency", "fixed", "--json", "-"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("ns/sample"), std::string::npos) << run.err; // the table, on stderr here

    const auto report = JsonReader::Parse(run.out);
    ASSERT_TRUE(report) << run.out;
    ASSERT_NE(report->Find("quick"), nullptr);
    EXPECT_TRUE(report->Find("quick")->boolean);
    ASSERT_NE(report->Find("host_bypass"), nullptr);
    EXPECT_FALSE(report->Find("host_bypass")->boolean);
    const Json* repetitions = report->Find("repetitions");
    const Json* results = report->Find("results");
    ASSERT_NE(repetitions, nullptr);
    ASSERT_NE(results, nullptr);

    std::set<std::tuple<int, int, int, int>> seen;
    for (const Json& result : results->items) {
        const auto number = [&result](const char* name) {
            const Json* member = result.Find(name);
            return member != nullptr ? member->number : std::nan("");
        };
        const double ns = number("ns_per_sample");
        const double rate = number("sample_rate");
        EXPECT_GT(ns, 0.0);
        EXPECT_NEAR(number("realtime_factor") * ns * rate / 1e9, 1.0, 1e-3);
        ASSERT_NE(result.Find("ns_per_sample_runs"), nullptr);
        EXPECT_EQ(result.Find("ns_per_sample_runs")->items.size(),
                  static_cast<std::size_t>(repetitions->number));
        seen.emplace(static_cast<int>(number("mode")), static_cast<int>(number("precision")),
                     static_cast<int>(rate), static_cast<int>(number("block_size")));
    }
    EXPECT_EQ(results->items.size(), 72u);
    EXPECT_EQ(seen.size(), 72u); // 4 modes x 2 precisions x 3 rates x 3 block sizes, each once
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

TEST(BenchToolTest, UnwritableJsonFailsBeforeMeasuring) {
    const ToolRun run =
        RunTool(CINDERMILL_BENCH_TOOL, {"--plugin", CINDERMILL_TEST_MODULE, "--json", "/nowhere/x.json"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("does not exist"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("ns/sample"), std::string::npos) << "nothing was measured";
}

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

    const ToolRun wide = RunTool(CINDERMILL_BENCH_TOOL,
                                 {"--plugin", CINDERMILL_TEST_LV2_BUNDLE, "--quick", "--precisions", "64"});
    EXPECT_EQ(wide.exitCode, 1);
    EXPECT_NE(wide.err.find("cannot process 64-bit samples"), std::string::npos) << wide.err;
}

} // namespace
} // namespace cindermill::tooltest
