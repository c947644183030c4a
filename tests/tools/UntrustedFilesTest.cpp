// Files people share and folders they batch, as the render and preset tools meet them: what is not a
// regular file in a batch, preset files and preset text that are malformed or cut short, names that need
// escaping, and the permissions of what a batch writes. Each case runs the tools as subprocesses against
// the module of this build; every refusal is a message, exit status 1, and nothing written.

#include "tests/tools/ToolRunner.h"
#include "tools/hostkit/VstPresetFile.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace cindermill::tooltest {
namespace {

namespace fs = std::filesystem;

// Runs each row of a case table through one parameterised test: prepare fills a scratch folder,
// run starts a tool on it, and then the exit status, a piece of the output and the files left
// behind are compared with what the row expects. The helpers at the top read and write whole files
// and patch 64-bit little-endian numbers, so that a good preset from the render tool can be
// damaged at one chosen field. The paths of the tools and the module come from macros the build
// defines.
const std::string kRenderTool = CINDERMILL_RENDER_TOOL;
const std::string kPresetTool = CINDERMILL_PRESET_TOOL;
const std::string kModule = CINDERMILL_TEST_MODULE;
// Goes into the preset made by hand below and is the class the preset tool's output is read back
// under, so it has to be the class of kModule.
constexpr const char* kClass = "F2AEE70D00DE4F4E4B72656C31563369";

std::string Describe(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
}

// Puts the options shared by all renders before the case's own. The vector is taken by value, so
// the insertion leaves the caller's list alone.
ToolRun Render(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--plugin", kModule, "--no-progress"});
    return RunTool(kRenderTool, arguments);
}

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string, just
// as an empty file does.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before a
// tool opens the file.
void WriteText(const std::string& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<uint8_t> Bytes(const std::string& path) {
    const std::string text = FileText(path);
    return {text.begin(), text.end()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites eight bytes in place, lowest first: 0x0130 becomes 30 01 and six zeros. at() throws
// when the field would run past the end, so the file never grows.
void PutLittle(std::vector<uint8_t>& bytes, std::size_t at, uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Starts at the highest byte and shifts what it has up by eight bits each time, so 30 01 and six
// zeros give 0x0130, which is 304.
uint64_t GetLittle(const std::vector<uint8_t>& bytes, std::size_t at) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = value << 8 | bytes.at(at + static_cast<std::size_t>(i));
    }
    return value;
}

// A folder of stereo notes: in/take0.wav ... and an empty out/.
void MakeInputs(const ScratchFolder& folder, int count, const char* seconds = "0.2") {
    fs::create_directory(folder.Path() / "in");
    fs::create_directory(folder.Path() / "out");
    const std::string first = folder.File("in/take0.wav");
    // Only the first note is rendered and the others are copies of it, which keeps a folder of 120
    // inputs cheap.
    const ToolRun made = Render({"--generate", "pluck", "--length", seconds, "-q", "-o", first});
    // A failed ASSERT returns from this helper only; the test body learns of it through
    // HasFatalFailure.
    ASSERT_EQ(made.exitCode, 0) << Describe(made);
    for (int i = 1; i < count; ++i) {
        fs::copy_file(first, folder.Path() / ("in/take" + std::to_string(i) + ".wav"));
    }
}

// A state of the module with a few settings, and the preset file of it that the render tool writes.
void MakePreset(const ScratchFolder& folder) {
    // One run writes both files, so set.state and the component chunk of set.vstpreset hold the
    // same settings and can be compared byte for byte.
    const ToolRun made = Render({"--set", "Out Gain=2.25", "--set", "Saturation=40", "--save-state",
                                 folder.File("set.state"), "--save-preset", folder.File("set.vstpreset")});
    ASSERT_EQ(made.exitCode, 0) << Describe(made);
}

// One row of the table. The three functions get the same folder, so files are how one hands its
// results to the next.
struct FileCase {
    const char* name;
    std::function<void(const ScratchFolder&)> prepare;
    std::function<ToolRun(const ScratchFolder&)> run;
    int exitCode;
    const char* message; // part of stderr (or, for a success, of stdout)
    std::function<void(const ScratchFolder&)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the raw
// bytes of the struct.
void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

class UntrustedFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(UntrustedFileTest, IsRefusedOrKeptWhole) {
    const FileCase& c = GetParam();
    ScratchFolder folder;
    c.prepare(folder);
    // An ASSERT inside prepare leaves just that function, so without this check the tool would run
    // on a half-made folder and report misleading failures.
    if (HasFatalFailure()) {
        return;
    }
    const ToolRun run = c.run(folder);
    EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
    // The stream is chosen by the status the row expects, not by the one the run gave.
    EXPECT_NE((c.exitCode == 0 ? run.out : run.err).find(c.message), std::string::npos) << Describe(run);
    if (c.check) {
        c.check(folder);
    }
    // Holds for successes and refusals alike: no entry at any depth may keep a name with the
    // .partial- mark once the tool has ended.
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".partial-"), std::string::npos) << entry.path();
    }
}

// The umask of the user, which every file a batch writes must keep to, whatever the workers do at once.
class Umask {
public:
    // umask sets the new mask and returns the old one, which the destructor puts back. The mask
    // belongs to the whole process and is inherited by children, so it reaches the tool and must
    // not outlive the case.
    explicit Umask(mode_t mask) : mPrevious(umask(mask)) {}
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    ~Umask() { umask(mPrevious); }

private:
    mode_t mPrevious;
};

const FileCase kCases[] = {
    {"BatchOutputsKeepTheUmask", [](const ScratchFolder& f) { MakeInputs(f, 120, "0.05"); },
     [](const ScratchFolder& f) {
         // 022 takes the write bits from group and others: a file created with 0666 ends up as
         // 0644. The object lives until Render has returned, and so covers the whole run of the
         // child.
         const Umask mask(022);
         return Render({f.File("in"), "-o", f.File("out"), "-j", "8", "-q"});
     },
     0, "",
     [](const ScratchFolder& f) {
         int files = 0;
         for (const auto& entry : fs::directory_iterator(f.Path() / "out")) {
             ++files;
             const fs::perms perms = entry.status().permissions();
             EXPECT_EQ(perms & (fs::perms::others_write | fs::perms::group_write), fs::perms::none)
                 << entry.path();
             // The mask leaves reading open to others, so a file created as 0600 and never widened
             // fails here although it passes the check above.
             EXPECT_NE(perms & fs::perms::others_read, fs::perms::none) << entry.path();
         }
         // The loop would pass on an empty folder; the count shows that each of the 120 inputs
         // gave an output.
         EXPECT_EQ(files, 120);
     }},
    {"FifoInAnInputFolder",
     [](const ScratchFolder& f) {
         MakeInputs(f, 1);
         // A plain open of a FIFO for reading blocks until a writer comes, and none does here, so
         // the tool has to go by the file type to finish at all.
         ASSERT_EQ(mkfifo(f.File("in/a-pipe.wav").c_str(), 0600), 0);
     },
     [](const ScratchFolder& f) {
         return Render({f.File("in"), "-o", f.File("out"), "-j", "1"});
     },
     1, "a-pipe.wav is a FIFO, not a regular file; a batch renders regular files only",
     [](const ScratchFolder& f) {
         // The status is 1 for the batch as a whole, yet the refusal of one entry does not stop
         // the others.
         EXPECT_TRUE(fs::is_regular_file(f.Path() / "out/take0.wav")) << "the good file is rendered";
         EXPECT_FALSE(fs::exists(f.Path() / "out/a-pipe.wav"));
     }},
    {"FifoWithAnOutputsName",
     [](const ScratchFolder& f) {
         MakeInputs(f, 2);
         // The FIFO stands exactly where the output of take1.wav would go, while both inputs are
         // good.
         ASSERT_EQ(mkfifo(f.File("out/take1.wav").c_str(), 0600), 0);
     },
     [](const ScratchFolder& f) {
         return Render({f.File("in"), "-o", f.File("out"), "-j", "2"});
     },
     1, "out/take1.wav is a FIFO; only regular files are written here",
     [](const ScratchFolder& f) {
         EXPECT_TRUE(fs::is_regular_file(f.Path() / "out/take0.wav"));
         // Renaming a finished file over the FIFO would put a regular file in its place, which
         // this check would show.
         EXPECT_TRUE(fs::is_fifo(f.Path() / "out/take1.wav")) << "the FIFO stays what it was";
     }},
    {"PresetWithAnEmptyStateForRender",
     [](const ScratchFolder& f) {
         MakeInputs(f, 1);
         // The braces in the second place are a state of no bytes; class and layout are those of
         // an ordinary preset.
         WriteBytes(f.File("empty.vstpreset"), hostkit::MakeVstPreset(kClass, {}, {"Cindermill", "", "e"}));
     },
     [](const ScratchFolder& f) {
         return Render(
             {f.File("in/take0.wav"), "-o", f.File("out/x.wav"), "--load-state", f.File("empty.vstpreset")});
     },
     1, "component state ('Comp' chunk) is empty",
     [](const ScratchFolder& f) { EXPECT_FALSE(fs::exists(f.Path() / "out/x.wav")); }},
    {"PresetTextCutShort",
     [](const ScratchFolder& f) {
         MakePreset(f);
         const ToolRun text = RunTool(kPresetTool, {f.File("set.state"), "-o", f.File("full.txt")});
         ASSERT_EQ(text.exitCode, 0) << Describe(text);
         const std::string line = FileText(f.File("full.txt"));
         // Guards the cut below: if the text were not found, npos + 13 would wrap round to 12 and
         // cut somewhere unrelated.
         ASSERT_NE(line.find("kOutGain, 2.250000"), std::string::npos) << line;
         // As `head -c 75` cuts it: inside the value 2.250000.
         WriteText(f.File("cut.txt"), line.substr(0, line.find("kOutGain, 2.2") + 13));
     },
     [](const ScratchFolder& f) {
         return RunTool(kPresetTool, {f.File("cut.txt"), "-o", f.File("x.state")});
     },
     1, "cut.txt is preset text cut short",
     [](const ScratchFolder& f) { EXPECT_FALSE(fs::exists(f.Path() / "x.state")); }},
    {"ComponentChunkInsideInfo",
     [](const ScratchFolder& f) {
         MakePreset(f);
         std::vector<uint8_t> file = Bytes(f.File("set.vstpreset"));
         // Entries start 8 bytes into the list and take 20 each: 4 of name, 8 of offset, 8 of
         // size. The first has its offset at list + 12 and its size at list + 20, the second at
         // list + 32 and list + 40.
         const uint64_t list = GetLittle(file, hostkit::kVstPresetListOffsetPosition);
         // The 'Comp' entry (the first) moved into the 'Info' chunk that follows the state.
         PutLittle(file, list + 12, GetLittle(file, list + 32) + 4);
         // With 8 bytes from the fourth byte of 'Info' on, the chunk still lies within the file,
         // so the overlap is what is left to refuse.
         PutLittle(file, list + 20, 8);
         WriteBytes(f.File("overlap.vstpreset"), file);
     },
     [](const ScratchFolder& f) {
         return RunTool(kPresetTool, {f.File("overlap.vstpreset"), "-o", f.File("x.txt")});
     },
     1, "chunks 'Comp' and 'Info' overlap",
     [](const ScratchFolder& f) { EXPECT_FALSE(fs::exists(f.Path() / "x.txt")); }},
    {"ControllerChunkOnTheStatesBytesForRender",
     [](const ScratchFolder& f) {
         MakePreset(f);
         std::vector<uint8_t> file = Bytes(f.File("set.vstpreset"));
         const uint64_t list = GetLittle(file, hostkit::kVstPresetListOffsetPosition);
         // The 'Info' entry (the second) becomes a 'Cont' chunk on the component's bytes.
         std::copy_n("Cont", 4, file.begin() + static_cast<std::ptrdiff_t>(list + 28));
         PutLittle(file, list + 32, GetLittle(file, list + 12));
         // With offset and size both copied, the two chunks cover the same range to the byte.
         PutLittle(file, list + 40, GetLittle(file, list + 20));
         WriteBytes(f.File("same.vstpreset"), file);
     },
     [](const ScratchFolder& f) {
         return Render({"--load-state", f.File("same.vstpreset"), "--save-state", f.File("x.state")});
     },
     1, "chunks 'Comp' and 'Cont' overlap",
     [](const ScratchFolder& f) { EXPECT_FALSE(fs::exists(f.Path() / "x.state")); }},
    {"NameWithDoubleQuotesThroughText",
     [](const ScratchFolder& f) {
         MakePreset(f);
         const ToolRun text =
             RunTool(kPresetTool, {f.File("set.state"), "-o", f.File("named.txt"), "--name", "A \"B\" C"});
         ASSERT_EQ(text.exitCode, 0) << Describe(text);
     },
     [](const ScratchFolder& f) {
         return RunTool(kPresetTool, {f.File("named.txt"), "-o", f.File("named.vstpreset")});
     },
     0, "",
     [](const ScratchFolder& f) {
         // The name went into the text with its quotes and came back out of it into a preset, so
         // any slip in escaping on either side shows as a different name here.
         hostkit::VstPreset preset;
         std::string error;
         ASSERT_TRUE(hostkit::ReadVstPreset(Bytes(f.File("named.vstpreset")), kClass, 0, preset, error))
             << error;
         EXPECT_EQ(preset.name, "A \"B\" C");
         // The gain stands in the text as 2.250000, so the states match only if those decimals
         // read back as exactly the value that was saved.
         EXPECT_EQ(preset.componentState, Bytes(f.File("set.state")));
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, UntrustedFileTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FileCase>& param) {
                             // This becomes the last part of the test's name, as in
                             // Cases/UntrustedFileTest.IsRefusedOrKeptWhole/PresetTextCutShort, so
                             // row names must be unique and hold no spaces or punctuation.
                             return std::string(param.param.name);
                         });

} // namespace
} // namespace cindermill::tooltest
