// cindermill-render's batches: several inputs rendered into a folder by several workers, run as a
// subprocess against the module of this build.

#include "tests/tools/ToolRunner.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <thread>

namespace cindermill::tooltest {
namespace {

// Checks batches mostly by comparison: an input is rendered once through the batch and once alone,
// and both files must hold the same bytes. Runs go through Render, except where a signal has to
// arrive while the tool works; there a ToolProcess gets the same leading arguments. MakeInputs
// comes first in each test, because it creates the in and out folders that the later paths name.
// The tests then judge the exit status, the text on stdout and stderr, and what is left in the
// output folder.
const std::string kTool = CINDERMILL_RENDER_TOOL;
const std::string kModule = CINDERMILL_TEST_MODULE;

// Takes the list by value, so the caller's arguments stay as they were and can be used for another
// run.
std::vector<std::string> WithModule(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--plugin", kModule, "--no-progress"});
    return arguments;
}

ToolRun Render(const std::vector<std::string>& arguments) {
    return RunTool(kTool, WithModule(arguments));
}

std::string Describe(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, just as an empty file does.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Looks only at the names directly in the sub folder, which must exist, since directory_iterator
// throws otherwise. A name counts when ".partial-" stands anywhere in it.
bool HasTemporaryFile(const ScratchFolder& folder, const std::string& sub) {
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / sub)) {
        if (entry.path().filename().string().find(".partial-") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Plucked notes of a few seconds, each file its own.
void MakeInputs(const ScratchFolder& folder, int count, const std::string& extra = "1") {
    // Both folders are made before the first render, since the tool writes its takes into in, and
    // out has to exist as a batch's target.
    std::filesystem::create_directory(folder.Path() / "in");
    std::filesystem::create_directory(folder.Path() / "out");
    for (int i = 0; i < count; ++i) {
        // Seeds start at 1: take0 gets seed 1 and take2 gets seed 3. With differing contents, a
        // byte comparison notices an output that was written under another input's name.
        const ToolRun made =
            Render({"--generate", "pluck", "--length", extra, "--seed", std::to_string(i + 1), "-q", "-o",
                    folder.File("in/take" + std::to_string(i) + ".wav")});
        // ASSERT_EQ leaves only this function, which therefore has to return void; the calling
        // test goes on after it.
        ASSERT_EQ(made.exitCode, 0) << Describe(made);
    }
}

// The options go to both the batch and the single render, so the two command lines differ only in
// their target. The output name is given for each case because its extension follows the format:
// flac turns take0.wav into take0.flac.
struct SameBytesCase {
    const char* name;
    std::vector<std::string> options;
    const char* output; // the batch's output name for in/take0.wav
};

// GoogleTest finds this overload through the type's namespace and prints the case's name in place
// of its raw bytes.
void PrintTo(const SameBytesCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchSameBytesTest : public testing::TestWithParam<SameBytesCase> {};

// A file of a batch is byte for byte the file a single render writes, whatever the format and settings.
TEST_P(BatchSameBytesTest, GivesTheBytesOfASingleRender) {
    const SameBytesCase& c = GetParam();
    ScratchFolder folder;
    MakeInputs(folder, 1);
    // A folder after -o is what makes this run a batch, even with one input; the single render
    // below names a file instead.
    std::vector<std::string> batch{folder.File("in/take0.wav"), "-o", folder.File("out")};
    std::vector<std::string> single{folder.File("in/take0.wav"), "-o",
                                    folder.File(std::string("single-") + c.output)};
    batch.insert(batch.end(), c.options.begin(), c.options.end());
    single.insert(single.end(), c.options.begin(), c.options.end());
    const ToolRun batchRun = Render(batch);
    ASSERT_EQ(batchRun.exitCode, 0) << Describe(batchRun);
    const ToolRun singleRun = Render(single);
    ASSERT_EQ(singleRun.exitCode, 0) << Describe(singleRun);
    const std::string batchBytes = FileText(folder.File(std::string("out/") + c.output));
    // A missing file reads as empty text, so without this check two missing outputs would compare
    // as equal.
    EXPECT_FALSE(batchBytes.empty());
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print the whole binary contents on a
    // failure.
    EXPECT_TRUE(batchBytes == FileText(folder.File(std::string("single-") + c.output)));
    // Proves that the first run really took the batch path, so that the comparison above is not
    // one of two single renders.
    EXPECT_NE(batchRun.out.find("batch    1 files: 1 rendered, 0 failed"), std::string::npos)
        << Describe(batchRun);
}

// The case names become part of the test names, so they must differ from each other and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchSameBytesTest,
    testing::Values(
        SameBytesCase{"Defaults", {}, "take0.wav"},
        SameBytesCase{"SettingsAnd64BitSamples",
                      {"--set", "Saturation=60", "--set", "Saturation Mode=C", "--precision", "64"},
                      "take0.wav"},
        SameBytesCase{"FlacPcm24", {"--format", "flac", "--encoding", "pcm24", "-b", "100"}, "take0.flac"},
        SameBytesCase{"HostBypass", {"--host-bypass", "--encoding", "pcm16"}, "take0.wav"}),
    [](const testing::TestParamInfo<SameBytesCase>& param) { return std::string(param.param.name); });

// A bad input among good ones fails alone: the others are rendered (as single renders would be), the
// summary names it and the exit status says that not all succeeded; --fail-fast stops the batch.
TEST(BatchTest, AFailingInputDoesNotStopTheOthersUnlessFailFast) {
    ScratchFolder folder;
    MakeInputs(folder, 3);
    // The unnamed stream is destroyed at the end of the statement, so the text is on disk before
    // the tool starts.
    std::ofstream(folder.File("in/broken.wav")) << "not a sound file";
    std::ofstream(folder.File("in/notes.txt")) << "not rendered: no audio extension";

    // -j larger than the number of files: one worker per file.
    const ToolRun run =
        Render({folder.File("in"), "-o", folder.File("out"), "-j", "64", "--set", "Saturation=30"});
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    // The folder holds five files, but notes.txt is not counted: three takes and broken.wav make
    // 4. The same count brings the 64 workers asked for down to 4.
    EXPECT_NE(run.out.find("batch    4 files: 3 rendered, 1 failed"), std::string::npos) << Describe(run);
    EXPECT_NE(run.out.find("failed   " + folder.File("in/broken.wav")), std::string::npos) << Describe(run);
    EXPECT_NE(run.out.find("with 4 workers"), std::string::npos) << Describe(run);
    EXPECT_NE(run.err.find("broken.wav"), std::string::npos) << Describe(run);
    const std::vector<std::string> expected{"take0.wav", "take1.wav", "take2.wav"};
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "out")) {
        written.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    // Equality of the lists also shows that neither broken.wav nor a temporary file was left in
    // out.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
    for (const std::string& name : expected) {
        // Needs the batch's own Saturation=30, or the bytes would differ. Each round overwrites
        // single.wav, which lies outside in and out.
        const ToolRun single = Render(
            {folder.File("in/" + name), "-o", folder.File("single.wav"), "--set", "Saturation=30", "-q"});
        ASSERT_EQ(single.exitCode, 0) << Describe(single);
        EXPECT_TRUE(FileText(folder.File("out/" + name)) == FileText(folder.File("single.wav"))) << name;
    }

    // One worker and --fail-fast: the broken file (first by name) ends the batch before the others.
    std::filesystem::remove_all(folder.Path() / "out");
    // The folder is made again, empty, because a batch accepts only an existing folder as its
    // target.
    std::filesystem::create_directory(folder.Path() / "out");
    const ToolRun fast = Render({folder.File("in"), "-o", folder.File("out"), "-j", "1", "--fail-fast"});
    EXPECT_EQ(fast.exitCode, 1) << Describe(fast);
    // The four files are accounted for as 1 failed and 3 not started, because the single worker
    // meets broken.wav before take0.wav.
    EXPECT_NE(fast.out.find("0 rendered, 1 failed, 3 not started"), std::string::npos) << Describe(fast);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "out"));
}

// A signal during a batch removes the files being written and keeps the finished ones, each complete.
TEST(BatchTest, AnInterruptKeepsOnlyFinishedFiles) {
    ScratchFolder folder;
    MakeInputs(folder, 6, "2");
    // Tiny blocks make each file take a while.
    const std::vector<std::string> settings{"-b", "4", "--set", "Saturation=50"};
    std::vector<std::string> arguments{folder.File("in"), "-o", folder.File("out"), "-j", "2"};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    // Render returns only once the tool has ended, so the process is started directly here and
    // needs WithModule applied by hand.
    ToolProcess process(kTool, WithModule(arguments));
    ASSERT_TRUE(process.Started());
    // The steady clock is not moved by changes of the system time. The limit keeps a tool that
    // never writes from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!HasTemporaryFile(folder, "out") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(HasTemporaryFile(folder, "out")) << "the batch writes its first files";
    process.Signal(SIGINT);
    const ToolRun run = process.Wait();
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_NE(run.err.find("interrupted by SIGINT"), std::string::npos) << Describe(run);
    EXPECT_FALSE(HasTemporaryFile(folder, "out"));
    // May end anywhere from 0 to 5, depending on when the signal lands. With 2 files kept, the
    // summary has to read 2 rendered, 0 failed, 4 not finished.
    int kept = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path() / "out")) {
        const std::string name = entry.path().filename().string();
        // An output carries its input's name, so the name alone finds the source to render again
        // for comparison.
        std::vector<std::string> single{folder.File("in/" + name), "-o", folder.File("single.wav"), "-q"};
        single.insert(single.end(), settings.begin(), settings.end());
        ASSERT_EQ(Render(single).exitCode, 0);
        EXPECT_TRUE(FileText(entry.path().string()) == FileText(folder.File("single.wav"))) << name;
        ++kept;
    }
    EXPECT_LT(kept, 6) << "the signal came before the end";
    // The summary says what the signal left: the files finished and those that were not.
    EXPECT_NE(run.out.find("batch    6 files: " + std::to_string(kept) + " rendered, 0 failed, " +
                           std::to_string(6 - kept) + " not finished (interrupted)\n"),
              std::string::npos)
        << Describe(run);
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments; // "@" stands for the scratch folder
    int exitCode;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchRefusedTest : public testing::TestWithParam<RefusedCase> {};

// Batches that cannot be done as asked are refused before any file is written.
TEST_P(BatchRefusedTest, WritesNothing) {
    const RefusedCase& c = GetParam();
    ScratchFolder folder;
    MakeInputs(folder, 1);
    std::filesystem::create_directory(folder.Path() / "other");
    // A second take0.wav in another folder gives two inputs that would both be written as
    // out/take0.wav.
    std::filesystem::copy_file(folder.File("in/take0.wav"), folder.File("other/take0.wav"));
    std::vector<std::string> arguments;
    for (const std::string& argument : c.arguments) {
        // "@in/take0.wav" becomes the scratch folder's path of in/take0.wav, while arguments such
        // as "-o" pass unchanged.
        arguments.push_back(argument.starts_with("@") ? folder.File(argument.substr(1)) : argument);
    }
    const ToolRun run = Render(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << Describe(run);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "out"));
}

// In these cases status 2 goes with misuse visible in the arguments alone, such as zero workers,
// and status 1 with requests that fail against the files or the module's settings. EmptyFolder
// uses out as its input because MakeInputs leaves it empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, BatchRefusedTest,
    testing::Values(
        RefusedCase{
            "TwoInputsOfOneName", {"@in/take0.wav", "@other/take0.wav", "-o", "@out"}, 1, "would both be"},
        RefusedCase{"OutputOverAnInput", {"@in/take0.wav", "@out/x.wav", "-o", "@in"}, 1, "would overwrite"},
        RefusedCase{"OutputIsNoFolder",
                    {"@in/take0.wav", "@other/take0.wav", "-o", "@out/x.wav"},
                    1,
                    "not an existing folder"},
        RefusedCase{"EmptyFolder", {"@out", "-o", "@other"}, 1, "no audio files"},
        RefusedCase{"UnknownSetting", {"@in", "-o", "@out", "--set", "Drive=3"}, 1, "Drive"},
        RefusedCase{"SaveState",
                    {"@in/take0.wav", "@other/take0.wav", "-o", "@out", "--save-state", "@s"},
                    2,
                    "--save-state applies to one input"},
        RefusedCase{
            "StandardOutput", {"@in/take0.wav", "@other/take0.wav", "-o", "-"}, 2, "not to standard output"},
        RefusedCase{"NoWorkers", {"@in", "-o", "@out", "-j", "0"}, 2, "--jobs must be between 1 and 256"}),
    [](const testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace cindermill::tooltest
