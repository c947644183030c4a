// The host kit's own behaviour: streams, parameter changes, texts, handler recording, module errors.

#include "tools/hostkit/ComponentHandler.h"
#include "tools/hostkit/DefaultModule.h"
#include "tools/hostkit/HostApplication.h"
#include "tools/hostkit/HostStrings.h"
#include "tools/hostkit/MemoryStream.h"
#include "tools/hostkit/ModuleLoader.h"
#include "tools/hostkit/NumberText.h"
#include "tools/hostkit/OptionParser.h"
#include "tools/hostkit/ParameterChanges.h"
#include "tools/hostkit/PendingFile.h"
#include "vst3/sdk/FObject.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cindermill::hostkit {
namespace {

// Checks the host-side helpers by calling them directly, one gtest case for one area of behaviour.
// The reference-counted objects are created with new, handed to RefPtr::adopt, and then asked for
// other interfaces through queryFace. Numbers, options, module errors and default modules are
// driven by tables, and those loops use EXPECT so that one bad row does not hide the next. The
// cases that touch the disk work in a temp folder named after the process id, which keeps
// simultaneous runs apart, and remove it at the end. The umask case also changes state of the
// whole process and has to put it back.
TEST(MemoryStreamTest, ReadsWritesSeeksAndGrows) {
    auto stream = vst3::RefPtr<MemoryStream>::adopt(new MemoryStream());
    uint8_t bytes[] = {1, 2, 3, 4};
    vst3::int32 done = -1;
    EXPECT_EQ(stream->write(bytes, 4, &done), vst3::kResultOk);
    EXPECT_EQ(done, 4);
    vst3::int64 position = -1;
    // Seeking beyond the end is accepted: 6 is two past the 4 bytes written. The one-byte write
    // then lands at 6, which makes the size 7, and shows that the count pointer may be null.
    EXPECT_EQ(stream->seek(6, vst3::IBStream::kIBSeekSet, &position), vst3::kResultOk);
    EXPECT_EQ(stream->write(bytes, 1, nullptr), vst3::kResultOk); // leaves a zero gap at 4 and 5
    EXPECT_EQ(stream->Bytes().size(), 7u);
    EXPECT_EQ(stream->Bytes()[5], 0);

    // Counted from the end, 7 - 3 = 4. The bytes from there are 0, 0, 1, so a read of 8 delivers 3
    // and read[2] is the byte written after the gap.
    EXPECT_EQ(stream->seek(-3, vst3::IBStream::kIBSeekEnd, &position), vst3::kResultOk);
    EXPECT_EQ(position, 4);
    uint8_t read[8] = {};
    EXPECT_EQ(stream->read(read, 8, &done), vst3::kResultOk);
    EXPECT_EQ(done, 3); // only what is there
    EXPECT_EQ(read[2], 1);
    // Reading at the end is a success with a count of 0, so a caller must look at the count, not
    // the result code, to notice the end.
    EXPECT_EQ(stream->read(read, 8, &done), vst3::kResultOk);
    EXPECT_EQ(done, 0);

    // A target before the start, an unknown seek mode, a null buffer and a negative length are
    // refused. The null position is not what fails in seek, but tell has nothing else to deliver
    // and refuses it.
    EXPECT_EQ(stream->seek(-1, vst3::IBStream::kIBSeekSet, nullptr), vst3::kInvalidArgument);
    EXPECT_EQ(stream->seek(0, 7, nullptr), vst3::kInvalidArgument);
    EXPECT_EQ(stream->read(nullptr, 4, &done), vst3::kInvalidArgument);
    EXPECT_EQ(stream->write(bytes, -1, &done), vst3::kInvalidArgument);
    EXPECT_EQ(stream->tell(nullptr), vst3::kInvalidArgument);

    auto sizeable = vst3::queryFace<vst3::ISizeableStream>(stream.get());
    ASSERT_TRUE(sizeable);
    vst3::int64 size = 0;
    EXPECT_EQ(sizeable->getStreamSize(size), vst3::kResultOk);
    EXPECT_EQ(size, 7);
    // One reference is the adopted one, the other is held by sizeable. An adopt that added its own
    // reference would make this 3 and leak the stream.
    EXPECT_EQ(stream->getRefCount(), 2u);
}

TEST(ParameterChangesTest, KeepsPointsInOrderWithinFixedCapacity) {
    // Room for two parameters with three points each. AddChange reports a full queue or container
    // by returning false instead of growing.
    ParameterChanges changes(2, 3);
    EXPECT_TRUE(changes.AddChange(7, 0.7, 30));
    EXPECT_TRUE(changes.AddChange(7, 0.1, 10));
    EXPECT_TRUE(changes.AddChange(7, 0.2, 10)); // same offset replaces
    // The replaced point took no new slot: the queue holds offsets 10 and 30 here, so 20 still
    // fits as the third point and goes between them.
    EXPECT_TRUE(changes.AddChange(7, 0.5, 20));
    EXPECT_FALSE(changes.AddChange(7, 0.9, 40)); // queue full
    EXPECT_TRUE(changes.AddChange(8, 1.0));
    EXPECT_FALSE(changes.AddChange(9, 1.0)); // container full
    ASSERT_EQ(changes.getParameterCount(), 2);

    vst3::IParamValueQueue* queue = changes.getParameterData(0);
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->getParameterId(), 7u);
    const double expected[] = {0.2, 0.5, 0.7};
    ASSERT_EQ(queue->getPointCount(), 3);
    // Added as 30, 10, 10, 20, the points read back as 10, 20, 30, with 0.2 at offset 10 because
    // the later value won. The values are compared exactly, since they must come back unchanged.
    for (vst3::int32 i = 0; i < 3; ++i) {
        vst3::int32 offset = 0;
        double value = 0.0;
        EXPECT_EQ(queue->getPoint(i, offset, value), vst3::kResultTrue);
        EXPECT_EQ(offset, 10 * (i + 1));
        EXPECT_EQ(value, expected[i]);
    }
    vst3::int32 offset = 0;
    double value = 0.0;
    EXPECT_EQ(queue->getPoint(3, offset, value), vst3::kResultFalse);
    EXPECT_EQ(queue->getPoint(-1, offset, value), vst3::kResultFalse);
    EXPECT_EQ(changes.getParameterData(2), nullptr);

    // Clear gives back both the parameter slots and their points: id 9, refused above, now gets
    // index 0 and starts with a single point.
    changes.Clear();
    EXPECT_EQ(changes.getParameterCount(), 0);
    EXPECT_TRUE(changes.AddChange(9, 0.25));
    EXPECT_EQ(changes.getParameterData(0)->getPointCount(), 1);
}

TEST(HostStringsTest, RoundTripsAndCutsToTheField) {
    vst3::String128 field;
    // The two-byte character becomes one UTF-16 unit, at index 3 after three ASCII letters. The
    // four-byte one needs a surrogate pair, which ToUtf8 must join again for the text to match.
    ToUtf16("Caf\xC3\xA9 \xF0\x9F\x8E\xB9", field);
    EXPECT_EQ(field[3], u'\u00E9');
    EXPECT_EQ(ToUtf8(field), "Caf\xC3\xA9 \xF0\x9F\x8E\xB9");

    const std::string longText(300, 'x');
    ToUtf16(longText, field);
    // A String128 has 128 units and the last is kept for the terminator, so 300 characters are cut
    // to 127.
    EXPECT_EQ(ToUtf8(field).size(), 127u);
    EXPECT_EQ(field[127], 0);
    EXPECT_EQ(ToUtf8(nullptr), "");
}

TEST(HostApplicationTest, TellsItsName) {
    auto host = vst3::RefPtr<HostApplication>::adopt(new HostApplication());
    auto face = vst3::queryFace<vst3::IHostApplication>(static_cast<vst3::FUnknown*>(host.get()));
    ASSERT_TRUE(face);
    vst3::String128 name{};
    EXPECT_EQ(face->getName(name), vst3::kResultOk);
    EXPECT_EQ(ToUtf8(name), "Cindermill Host");
    EXPECT_EQ(face->getName(nullptr), vst3::kInvalidArgument);
    // An interface the object does not offer gives an empty pointer, which callers can test like a
    // bool.
    EXPECT_FALSE(vst3::queryFace<vst3::IBStream>(host.get()));
}

TEST(ComponentHandlerTest, RecordsCallsAndHidesFacesOnRequest) {
    auto handler = vst3::RefPtr<RecordingComponentHandler>::adopt(new RecordingComponentHandler());
    handler->beginEdit(3);
    handler->performEdit(3, 0.25);
    handler->endEdit(3);
    handler->restartComponent(vst3::kLatencyChanged);
    const vst3::ParamID id = 2;
    // No menu is handed out, yet the call is recorded together with the id read through the
    // pointer, as events[4] shows below.
    EXPECT_EQ(handler->createContextMenu(nullptr, &id), nullptr);
    const auto events = handler->Events();
    // The events stand in call order: begin 0, perform 1, end 2, restart 3, context menu 4. The
    // size is asserted first because the indexing below relies on it.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[1].call, HandlerCall::kPerformEdit);
    EXPECT_EQ(events[1].value, 0.25);
    EXPECT_EQ(events[3].flags, vst3::kLatencyChanged);
    EXPECT_EQ(events[4].id, 2u);
    EXPECT_TRUE(
        vst3::queryFace<vst3::IComponentHandler3>(static_cast<vst3::IComponentHandler*>(handler.get())));

    // With both options off, the same object denies the two newer interfaces but still answers for
    // the basic handler and FUnknown, so a plug-in can be tried against a simpler host.
    auto plain = vst3::RefPtr<RecordingComponentHandler>::adopt(
        new RecordingComponentHandler({.offerHandler2 = false, .offerHandler3 = false}));
    auto* face = static_cast<vst3::IComponentHandler*>(plain.get());
    EXPECT_TRUE(vst3::queryFace<vst3::IComponentHandler>(face));
    EXPECT_TRUE(vst3::queryFace<vst3::FUnknown>(face));
    EXPECT_FALSE(vst3::queryFace<vst3::IComponentHandler2>(face));
    EXPECT_FALSE(vst3::queryFace<vst3::IComponentHandler3>(face));
}

// New files get 0666 less the umask, also while other threads create files: nothing in the writing of a
// file may change the umask of the process, even for a moment.
TEST(PendingFileTest, NewFilesKeepTheUmaskWhileOthersAreCreated) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("pending-umask-" + std::to_string(getpid()));
    fs::create_directories(folder);
    // With 022 the expected mode is 0666 & ~022 = 0644. The umask belongs to the whole process, so
    // it is set before the first thread starts and restored only after the last has been joined.
    const mode_t previous = umask(022);
    constexpr int kThreads = 8;
    constexpr int kFilesEach = 150;
    std::vector<std::thread> threads;
    // One counter per thread: each thread writes only its own element, so no lock is needed, and
    // the joins make the counts visible to the checks below.
    std::vector<int> wrongModes(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The other captures are
        // references to locals that outlive the threads, since all are joined in this function.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kFilesEach; ++i) {
                PendingFile file;
                std::string error;
                const std::string path = (folder / (std::to_string(t) + "-" + std::to_string(i))).string();
                struct stat status {};
                // The mode is read from the open descriptor. A failed Create or fstat counts as a
                // wrong mode too, and the 0777 mask drops the file type bits from st_mode.
                if (!file.Create(path, error) || fstat(file.Descriptor(), &status) != 0 ||
                    (status.st_mode & 0777) != 0644) {
                    ++wrongModes[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    umask(previous);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(wrongModes[static_cast<std::size_t>(t)], 0) << "thread " << t;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// One rule for the numbers of every tool: an optional sign, only one, and nothing else around it.
TEST(NumberTextTest, OneRuleForEveryNumber) {
    // The value of a rejected row is not used. "1e999" is well formed but too large for a double,
    // and is refused instead of becoming infinity.
    const struct {
        const char* text;
        bool isNumber;
        double value;
    } cases[] = {
        {"3", true, 3},     {"+3", true, 3},   {"-3", true, -3},  {"-0.5", true, -0.5}, {"1e3", true, 1000},
        {"+.5", true, 0.5}, {"+-3", false, 0}, {"-+3", false, 0}, {"++3", false, 0},    {"--3", false, 0},
        {"+", false, 0},    {"", false, 0},    {" 3", false, 0},  {"3 ", false, 0},     {"3,5", false, 0},
        {"0x10", false, 0}, {"inf", false, 0}, {"nan", false, 0}, {"1e999", false, 0},  {"3dB", false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -99, so it reveals a parser that writes before it rejects: "3dB" must
        // leave -99 here, not 3.
        double value = -99.0;
        EXPECT_EQ(ParseNumberText(c.text, value), c.isNumber) << c.text;
        EXPECT_EQ(value, c.isNumber ? c.value : -99.0) << c.text;
    }
    int whole = 0;
    EXPECT_TRUE(ParseNumberText("+12", whole));
    EXPECT_EQ(whole, 12);
    EXPECT_FALSE(ParseNumberText("1.5", whole));
    // A negative text must not wrap round to a huge unsigned number, and the refused call leaves
    // the 7 in place.
    unsigned count = 7;
    EXPECT_FALSE(ParseNumberText("-1", count));
    EXPECT_EQ(count, 7u);
}

TEST(OptionParserTest, ReadsTheSharedConvention) {
    // Each entry gives a short letter (0 for none), a long name and whether a value is needed. The
    // position here is the index that OptionUse reports: quiet 0, output 1, level 2.
    constexpr OptionSpec kOptions[] = {{'q', "quiet", false}, {'o', "output", true}, {0, "level", true}};
    // In "-qo a in", q takes no value, o takes the next argument and "in" is left as an operand;
    // in "-qoa" the rest of the cluster is the value, which is also why "-output" means o with
    // "utput". A long option splits at its first '=', a value may begin with '-', and "--" makes
    // everything after it an operand. Help ends the parse, so the unknown option after it is not
    // reported.
    const struct {
        std::vector<const char*> arguments;
        ParseOutcome outcome;
        std::string uses;     // index=value, one per option given
        std::string operands; // joined by '|'
        std::string error;
    } cases[] = {
        {{"-qo", "a", "in"}, ParseOutcome::kRun, "0= 1=a ", "in", ""},
        {{"-qoa"}, ParseOutcome::kRun, "0= 1=a ", "", ""},
        {{"--output=a=b", "--level", "-6"}, ParseOutcome::kRun, "1=a=b 2=-6 ", "", ""},
        {{"in", "-", "--", "-q", "--output"}, ParseOutcome::kRun, "", "in|-|-q|--output", ""},
        {{"-q", "--help", "--nonsense"}, ParseOutcome::kHelp, "0= ", "", ""},
        {{"--version"}, ParseOutcome::kVersion, "", "", ""},
        {{"--outptu"}, ParseOutcome::kBadSyntax, "", "", "unknown option --outptu (did you mean --output?)"},
        {{"--out", "x"}, ParseOutcome::kBadSyntax, "", "", "unknown option --out (did you mean --output?)"},
        {{"-output"}, ParseOutcome::kRun, "1=utput ", "", ""},
        {{"-qx"}, ParseOutcome::kBadSyntax, "0= ", "", "unknown option -x in -qx"},
        {{"-xyz"}, ParseOutcome::kBadSyntax, "", "", "unknown option -x"},
        {{"-level", "3"}, ParseOutcome::kBadSyntax, "", "", "unknown option -l (did you mean --level?)"},
        {{"-levle"}, ParseOutcome::kBadSyntax, "", "", "unknown option -l (did you mean --level?)"},
        {{"-version"}, ParseOutcome::kBadSyntax, "", "", "unknown option -v (did you mean --version?)"},
        {{"--quiet=yes"}, ParseOutcome::kBadSyntax, "", "", "--quiet takes no value"},
        {{"--output="}, ParseOutcome::kBadSyntax, "", "", "--output needs a value"},
        {{"-o"}, ParseOutcome::kBadSyntax, "", "", "-o needs a value"},
        {{"--zebra"}, ParseOutcome::kBadSyntax, "", "", "unknown option --zebra"},
    };
    for (const auto& c : cases) {
        std::string uses;
        std::vector<std::string> operands;
        std::string error;
        // Options reach the callback while parsing goes on, before the outcome is known: "-qx"
        // delivers q and then fails on x. A caller must therefore expect effects of earlier
        // options even with kBadSyntax.
        const ParseOutcome outcome = ParseOptions(
            c.arguments, kOptions,
            [&uses](const OptionUse& use, std::string&) {
                uses += std::to_string(use.index) + "=" + use.value + " ";
                return true;
            },
            operands, error);
        std::string joined;
        for (const std::string& operand : operands) {
            joined += (joined.empty() ? "" : "|") + operand;
        }
        const std::string what = c.arguments.empty() ? "" : c.arguments.front();
        EXPECT_EQ(outcome, c.outcome) << what;
        EXPECT_EQ(uses, c.uses) << what;
        EXPECT_EQ(joined, c.operands) << what;
        EXPECT_EQ(error, c.error) << what;
    }
}

TEST(OptionParserTest, SuggestsOnlyNearWords) {
    const std::vector<std::string> words{"In Gain", "Out Gain", "Saturation", "Saturation Mode", "Bypass"};
    // Case is ignored and swapped letters count as a small slip. Further down, "Saturation Mod" is
    // the beginning of only one word, so it is not ambiguous as "satur" is.
    EXPECT_EQ(NearestWord("in gian", words), "In Gain");
    EXPECT_EQ(NearestWord("Saturaton", words), "Saturation");
    EXPECT_EQ(NearestWord("satur", words), ""); // begins two words
    EXPECT_EQ(NearestWord("Saturation Mod", words), "Saturation Mode");
    EXPECT_EQ(NearestWord("Volume", words), "");
    EXPECT_EQ(NearestWord("Bypass", words), ""); // no slip at all
    // The suggestion starts with a space so that it can be appended straight to an error message.
    EXPECT_EQ(DidYouMean("bypas", words, true), " (did you mean \"Bypass\"?)");
}

TEST(ModuleLoaderTest, ExplainsWhatIsMissing) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("hostkit-test-" + std::to_string(getpid()));
    fs::create_directories(folder / "Empty.vst3" / "Contents");
    // The temporary stream is destroyed at the end of this statement, so the text is on disk and
    // the file closed before the loader tries it.
    std::ofstream(folder / "junk.so") << "not a library";

    struct Case {
        fs::path path;
        const char* errorPart;
    };
    const Case cases[] = {
        {folder / "Missing.vst3", "module not found"},
        {folder / "Empty.vst3", "bundle has no library"},
        {folder / "junk.so", "cannot open"},
    };
    for (const Case& c : cases) {
        // A fresh loader for each row, so no error or state is carried over. After a failed Load
        // it must report itself as not loaded and give a null factory.
        ModuleLoader loader;
        EXPECT_FALSE(loader.Load(c.path.string())) << c.path;
        EXPECT_NE(loader.Error().find(c.errorPart), std::string::npos) << loader.Error();
        EXPECT_FALSE(loader.IsLoaded());
        EXPECT_EQ(loader.Factory(), nullptr);
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The module a tool loads without --plugin: its build's bundle when it runs from its build folder, the
// bundle installed beside it when it is installed (a package's /usr/bin beside /usr/lib/vst3), else the
// user's. A tool copied out of its build never loads that build's bundle.
TEST(DefaultModuleTest, FollowsWhereTheToolRuns) {
    namespace fs = std::filesystem;
    const fs::path root =
        fs::temp_directory_path() / ("cindermill-default-module-" + std::to_string(getpid()));
    const fs::path build = root / "build";
    const fs::path built = build / "Cindermill.vst3";
    const fs::path prefix = root / "usr";
    const fs::path installed = prefix / "lib" / "vst3" / "Cindermill.vst3";
    const fs::path bare = root / "opt";
    for (const fs::path& folder :
         {built, installed, build / "tools" / "render", prefix / "bin", bare / "bin"}) {
        fs::create_directories(folder);
    }
    // This folder is never created: the user's path is the last resort and is returned without its
    // bundle having to exist.
    const std::string user = (root / "home" / ".vst3" / "Cindermill.vst3").string();
    struct Case {
        fs::path programFolder;
        std::string buildRoot;
        std::string builtBundle;
        std::string expected;
    };
    const Case cases[] = {
        {build / "tools" / "render", build.string(), built.string(), built.string()},
        // In the build folder, but its bundle is missing: the user's, never one of another installation.
        {build / "tools" / "render", build.string(), (build / "missing.vst3").string(), user},
        {prefix / "bin", build.string(), built.string(), installed.string()},
        {prefix / "bin", "", "", installed.string()},
        {bare / "bin", build.string(), built.string(), user},
        // Where the system does not tell the program's folder, the build's bundle as before.
        {fs::path(), build.string(), built.string(), built.string()},
    };
    for (const Case& c : cases) {
        // Every location is passed in, so the rows need not move the program or change the
        // environment. For example, usr/bin lies outside the build root, and its sibling
        // usr/lib/vst3 holds a bundle, which is chosen; opt/bin has no such sibling, so the answer
        // falls through to the home folder.
        EXPECT_EQ(ChooseDefaultModule(c.programFolder.string(), c.buildRoot, c.builtBundle,
                                      (root / "home").string()),
                  c.expected)
            << "program in " << c.programFolder;
    }
    fs::remove_all(root);
}

} // namespace
} // namespace cindermill::hostkit
