// cindermill-render run as a subprocess on generated signals, against the module of this build.

#include "tests/tools/SoundFile.h"
#include "tests/tools/ToolRunner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <ostream>
#include <sndfile.h>

namespace cindermill::tooltest {
namespace {

// Both macros must reach this source from the build as string literals. They decide which
// executable runs and which module it loads, so the tests do no lookup of their own.
const std::string kTool = CINDERMILL_RENDER_TOOL;
const std::string kModule = CINDERMILL_TEST_MODULE;

// Render is the single way these tests start the tool. It takes its list by value, so callers can
// go on using theirs, and it hands back exit code, stdout and stderr for the caller to judge. A
// failing tool is therefore not a failure here.
ToolRun Render(std::vector<std::string> arguments) {
    // The fixed options go in front of the caller's. MissingModule and ModuleNotALibrary rely on
    // that order: they pass a second "--plugin" behind this one and expect the tool to try that
    // later path.
    arguments.insert(arguments.begin(), {"--plugin", kModule, "--no-progress"});
    return RunTool(kTool, arguments);
}

// Streamed into assertions so that a failing subprocess shows its own output in the test log,
// where an exit code alone would not tell which check in the tool refused.
std::string Describe(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
}

// Reads in binary mode so that no line-ending translation can hide or invent a difference. A path
// that cannot be opened gives an empty vector, just as an empty file does.
std::vector<char> FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Compares magnitudes, so a negative peak counts as much as a positive one. The strict comparison
// keeps the earliest frame on a tie. A silent channel or a sound without frames gives 0, which
// cannot pass for an impulse in the middle of the signal.
long long LoudestFrame(const Sound& sound, int channel) {
    long long best = 0;
    for (long long frame = 0; frame < sound.Frames(); ++frame) {
        if (std::fabs(sound.At(frame, channel)) > std::fabs(sound.At(best, channel))) {
            best = frame;
        }
    }
    return best;
}

// Two parameters are moved off their defaults in the same command line that asks for the list.
// Finding 40.00 for Saturation while both gains still read 0.00 shows that the settings are
// applied before the list is printed. No output file is named, which "--list" allows although a
// render without one exits with 2.
TEST(RenderToolTest, ListShowsEveryParameterWithRangeDefaultAndCurrentValue) {
    const ToolRun run = Render({"--list", "--set", "Saturation=40", "--set", "Bypass=on"});
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_NE(run.out.find("\"Cindermill\""), std::string::npos);
    EXPECT_NE(run.out.find("Fx|Distortion"), std::string::npos);
    EXPECT_NE(run.out.find("latency 512 frames"), std::string::npos);

    // title -> text expected on its line (range, default or current value)
    const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
        {" Preset ", {"program-change"}},         {" In Gain ", {"-24 .. 24 dB", "0.00"}},
        {" Out Gain ", {"-24 .. 24 dB", "0.00"}}, {" Saturation ", {"0 .. 100 %", "40.00"}},
        {" Saturation Mode ", {"0 .. 3"}},
    };
    for (const auto& [title, texts] : expected) {
        // The search takes the first hit, and " Saturation " also matches the beginning of "
        // Saturation Mode ". The check for 40.00 thus relies on plain Saturation being listed
        // first. The surrounding spaces keep a title from matching inside a longer word.
        const auto at = run.out.find(title);
        ASSERT_NE(at, std::string::npos) << title << "\n" << run.out;
        // Cuts from the title to the end of its line, so a text found further down the list cannot
        // satisfy the check. On a last line without a newline the count is merely too large, and
        // substr stops at the end of the string.
        const std::string line = run.out.substr(at, run.out.find('\n', at) - at);
        for (const std::string& text : texts) {
            EXPECT_NE(line.find(text), std::string::npos) << line;
        }
    }
    // The host bypass is titled apart from the effect's own "Bypass", which is now on.
    const auto own = run.out.find("(3)");
    ASSERT_NE(own, std::string::npos);
    const std::string ownLine = run.out.substr(own, run.out.find('\n', own) - own);
    EXPECT_NE(ownLine.find("Bypass"), std::string::npos);
    // The spaces around "on" matter: without them the letters inside some longer word on the line
    // would be enough to pass.
    EXPECT_NE(ownLine.find(" on "), std::string::npos) << ownLine;
    const auto host = run.out.find("Host Bypass");
    ASSERT_NE(host, std::string::npos);
    EXPECT_NE(run.out.substr(host, run.out.find('\n', host) - host).find("automate,list,bypass"),
              std::string::npos);
}

// One render setup. The block sizes are chosen around the 512 frames of latency: smaller (64),
// equal, larger (4096), and sizes such as 333 and 1000 that do not line up with it. With
// hostBypass set, mode is not used.
struct AlignmentCase {
    const char* name;
    int sampleRate;
    int channels;
    int precision;
    int blockSize;
    bool hostBypass;
    int mode;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failure would print the raw bytes of the case, pointers included.
void PrintTo(const AlignmentCase& c, std::ostream* os) {
    *os << c.name;
}

class ImpulseAlignmentTest : public testing::TestWithParam<AlignmentCase> {};

// An impulse comes out at the frame it went in, and the output is exactly as long as the input.
TEST_P(ImpulseAlignmentTest, OutputIsAsLongAsTheInputAndAligned) {
    const AlignmentCase& c = GetParam();
    ScratchFolder folder;
    // The tool generates the impulse itself, and "--save-input" keeps a copy of what it fed to the
    // effect. The test can then compare output with actual input and needs no second generator
    // that would have to agree with the tool's.
    std::vector<std::string> arguments{"--generate",   "impulse",
                                       "--rate",       std::to_string(c.sampleRate),
                                       "--channels",   std::to_string(c.channels),
                                       "--length",     "1",
                                       "--precision",  std::to_string(c.precision),
                                       "--block-size", std::to_string(c.blockSize),
                                       "--save-input", folder.File("in.wav"),
                                       "-o",           folder.File("out.wav")};
    // The two kinds of case take different paths. Under host bypass the effect's own parameters
    // are left alone; otherwise Saturation is set to 0 and the chosen mode still processes the
    // signal, so only the position and a minimum height of the peak are checked there.
    if (c.hostBypass) {
        arguments.emplace_back("--host-bypass");
    } else {
        arguments.insert(arguments.end(),
                         {"--set", "Saturation=0", "--set", "Saturation Mode=" + std::to_string(c.mode)});
    }
    const ToolRun run = Render(arguments);
    ASSERT_EQ(run.exitCode, 0) << Describe(run);

    Sound in;
    Sound out;
    ASSERT_TRUE(ReadSound(folder.File("in.wav"), in));
    ASSERT_TRUE(ReadSound(folder.File("out.wav"), out));
    // A length of 1 means one second, so the frame count equals the sample rate: 44100 or 96000.
    ASSERT_EQ(in.Frames(), c.sampleRate);
    EXPECT_EQ(out.Frames(), in.Frames());
    EXPECT_EQ(out.channels, c.channels);
    EXPECT_EQ(out.sampleRate, c.sampleRate);
    // The impulse sits halfway through the second: frame 22050 at 44100 Hz, 48000 at 96000 Hz. If
    // the 512 frames of latency were left in the output, the first of these would move to 22562
    // and the check below would fail.
    const long long impulse = c.sampleRate / 2;
    for (int channel = 0; channel < c.channels; ++channel) {
        EXPECT_EQ(LoudestFrame(in, channel), impulse);
        EXPECT_EQ(LoudestFrame(out, channel), impulse) << "channel " << channel;
        // The right position alone is not enough, since a tiny residue could also be the loudest
        // frame. This demands a peak of real height in each channel.
        EXPECT_GT(std::fabs(out.At(impulse, channel)), 0.25);
    }
    if (c.hostBypass) {
        // The bypass path is the effect's latency alone, which the tool removes: the same samples.
        for (std::size_t i = 0; i < in.samples.size(); ++i) {
            // Exact equality is intended, with no tolerance. ASSERT ends the test at the first
            // mismatch; a shifted signal could otherwise report a great many of the 88200 samples
            // of the stereo case.
            ASSERT_EQ(out.samples[i], in.samples[i]) << "sample " << i;
        }
    }
}

// The lambda turns the case name into the test name. GoogleTest accepts only letters, digits and
// underscores there and requires names to be unique within the suite, so a new case needs a name
// of that form.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImpulseAlignmentTest,
    testing::Values(AlignmentCase{"HostBypass44k1Stereo32", 44100, 2, 32, 512, true, 0},
                    AlignmentCase{"HostBypass96kMono64", 96000, 1, 64, 64, true, 0},
                    AlignmentCase{"ModeA44k1Stereo64", 44100, 2, 64, 512, false, 0},
                    AlignmentCase{"ModeB96kStereo32", 96000, 2, 32, 4096, false, 1},
                    AlignmentCase{"ModeC44k1Mono32OddBlocks", 44100, 1, 32, 333, false, 2},
                    AlignmentCase{"ModeD96kMono64", 96000, 1, 64, 1000, false, 3}),
    [](const testing::TestParamInfo<AlignmentCase>& param) { return std::string(param.param.name); });

// The extension of input picks the container of the generated file and encoding goes to
// "--encoding". The last two fields are the libsndfile constants expected in the file that the
// second run writes.
struct FormatCase {
    const char* name;
    const char* input;
    const char* encoding;
    const char* output;
    int container;
    int sampleEncoding;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputFormatTest : public testing::TestWithParam<FormatCase> {};

// The output keeps the input's format unless its name or the options choose another.
TEST_P(OutputFormatTest, WritesTheInputsFormatOrTheChosenOne) {
    const FormatCase& c = GetParam();
    ScratchFolder folder;
    // The first run exists only to produce an input file in the wanted format. Its own output gets
    // the same extension by way of the "generated-" prefix, because the tool refuses a saved input
    // whose format differs from the output's (see SaveInputOfAnotherFormat).
    const ToolRun made = Render({"--generate", "sine", "--rate", "44100", "--channels", "1", "--length",
                                 "0.2", "--encoding", c.encoding, "--save-input", folder.File(c.input), "-o",
                                 folder.File(std::string("generated-") + c.input)});
    ASSERT_EQ(made.exitCode, 0) << Describe(made);
    // No "--encoding" is given here, so the sample encoding has to come from the input file. Where
    // the new container cannot hold it, as with float in FLAC, 24-bit PCM is expected; asking for
    // float in FLAC explicitly is an error instead (EncodingTheFormatCannotHold).
    const ToolRun run = Render({folder.File(c.input), "-o", folder.File(c.output), "--set", "Saturation=30"});
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    Sound out;
    ASSERT_TRUE(ReadSound(folder.File(c.output), out));
    // libsndfile packs container and sample encoding into one integer. Each mask isolates one
    // part, so a mismatch shows which of the two went wrong.
    EXPECT_EQ(out.format & SF_FORMAT_TYPEMASK, c.container);
    EXPECT_EQ(out.format & SF_FORMAT_SUBMASK, c.sampleEncoding);
    // 0.2 s at 44100 Hz makes 8820 frames; the conversion must neither pad nor cut the sound.
    EXPECT_EQ(out.Frames(), 8820);
    EXPECT_EQ(out.sampleRate, 44100);
}

// The AIFF case reads "in.aiff" and writes "out.aif", so both spellings of the extension have to
// lead to the same container.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputFormatTest,
    testing::Values(FormatCase{"WavPcm16", "in.wav", "pcm16", "out.wav", SF_FORMAT_WAV, SF_FORMAT_PCM_16},
                    FormatCase{"FlacPcm24", "in.flac", "pcm24", "out.flac", SF_FORMAT_FLAC, SF_FORMAT_PCM_24},
                    FormatCase{"AiffPcm24", "in.aiff", "pcm24", "out.aif", SF_FORMAT_AIFF, SF_FORMAT_PCM_24},
                    FormatCase{"WavToFlacKeepsEncoding", "in.wav", "pcm16", "out.flac", SF_FORMAT_FLAC,
                               SF_FORMAT_PCM_16},
                    FormatCase{"FloatWavToFlacBecomesPcm24", "in.wav", "float", "out.flac", SF_FORMAT_FLAC,
                               SF_FORMAT_PCM_24}),
    [](const testing::TestParamInfo<FormatCase>& param) { return std::string(param.param.name); });

TEST(RenderToolTest, SavedStateLoadedAgainGivesIdenticalOutput) {
    ScratchFolder folder;
    const std::string in = folder.File("in.wav");
    // The noise is generated once and kept as a file. The three renders below read that same file,
    // so equal output does not depend on the generator repeating itself.
    ASSERT_EQ(
        Render({"--generate", "noise", "--length", "0.5", "--save-input", in, "-o", folder.File("x.wav")})
            .exitCode,
        0);
    // The gains are written once with their unit and once without; both forms have to be accepted.
    // The same list serves the audio run and the state-only run, which makes their state files
    // comparable.
    const std::vector<std::string> settings{"--set", "Saturation=40", "--set", "Saturation Mode=2",
                                            "--set", "In Gain=3dB",   "--set", "Out Gain=-1.5"};

    std::vector<std::string> first{in, "-o", folder.File("first.wav"), "--save-state",
                                   folder.File("render.state")};
    first.insert(first.end(), settings.begin(), settings.end());
    ASSERT_EQ(Render(first).exitCode, 0);
    const ToolRun again =
        Render({in, "-o", folder.File("again.wav"), "--load-state", folder.File("render.state")});
    ASSERT_EQ(again.exitCode, 0) << Describe(again);
    // This render with default settings is the control. Without it, the first two outputs would
    // also match if the settings and the loaded state had no effect at all.
    const ToolRun plain = Render({in, "-o", folder.File("plain.wav")});
    ASSERT_EQ(plain.exitCode, 0);

    // A state can also be made without audio; it is the same state.
    std::vector<std::string> stateOnly{"--save-state", folder.File("only.state")};
    stateOnly.insert(stateOnly.end(), settings.begin(), settings.end());
    ASSERT_EQ(Render(stateOnly).exitCode, 0);
    // Compared byte for byte, so a saved state may not carry anything that depends on the audio
    // processed before it was written.
    EXPECT_EQ(FileBytes(folder.File("only.state")), FileBytes(folder.File("render.state")));

    Sound a;
    Sound b;
    Sound c;
    ASSERT_TRUE(ReadSound(folder.File("first.wav"), a));
    ASSERT_TRUE(ReadSound(folder.File("again.wav"), b));
    ASSERT_TRUE(ReadSound(folder.File("plain.wav"), c));
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_NE(a.samples, c.samples); // the state made a difference
}

struct BadInputCase {
    const char* name;
    std::vector<std::string> arguments; // "@" stands for the scratch folder
    // The table expects 2 when the command line itself is wrong, such as an unknown option or
    // "--set" without "=", and 1 when it can be understood but a file or parameter value it names
    // is refused.
    int exitCode;
    // A fragment to be found somewhere in stderr, not the whole text. It ties the failure to its
    // cause, since many different refusals share exit code 1.
    std::string message;
};

void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

class BadInputTest : public testing::TestWithParam<BadInputCase> {};

// Each kind of bad input: a clear message, a non-zero exit, and no output file (not even a partial
// one) beside the files that were there before.
TEST_P(BadInputTest, FailsCleanlyAndLeavesNoOutput) {
    const BadInputCase& c = GetParam();
    ScratchFolder folder;
    // One run makes three valid files: good.wav as the usual input, other.wav as an existing file
    // that a failed run must leave alone, and good.state as a loadable state.
    ASSERT_EQ(Render({"--generate", "noise", "--length", "0.1", "-o", folder.File("good.wav"), "--save-input",
                      folder.File("other.wav"), "--save-state", folder.File("good.state")})
                  .exitCode,
              0);
    // Each of these streams is a temporary, destroyed at the end of its statement. The text is
    // therefore flushed and the file closed before the tool runs.
    std::ofstream(folder.File("text.wav")) << "not a sound file\n";
    std::ofstream(folder.File("fake.vst3")) << "not a library\n";
    std::ofstream(folder.File("short.state")) << "abc";
    Sound three;
    three.channels = 3;
    three.sampleRate = 48000;
    three.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // 3 channels of 4800 frames, 14400 interleaved samples, or 0.1 s at 48000 Hz. The file is
    // valid except for a channel count that the tool does not take.
    three.samples.assign(3 * 4800, 0.1);
    ASSERT_TRUE(WriteSound(folder.File("three.wav"), three));
    // The same file by other names, and files that hold less than their headers claim.
    std::filesystem::create_symlink("good.wav", folder.File("link.wav"));
    // Resolving the symbolic link leads from link.wav to good.wav, but hard.wav remains a
    // different path however it is resolved. Only the identity of the file on disk shows that
    // writing to it would destroy the input.
    std::filesystem::create_hard_link(folder.File("good.wav"), folder.File("hard.wav"));
    for (const char* name : {"long.wav", "long.aiff", "long.flac"}) {
        ASSERT_EQ(
            Render({"--generate", "sine", "--length", "1", "--encoding", "pcm16", "-o", folder.File(name)})
                .exitCode,
            0);
        // Halving the file removes sound data from its end and leaves the header at the front as
        // it was. It still claims the 48000 frames of the full second, which the truncation
        // messages quote.
        std::filesystem::resize_file(folder.File(name), std::filesystem::file_size(folder.File(name)) / 2);
    }
    // Taken after the last fixture is in place and just before the run under test. A fixture
    // created later than this would be counted as something the tool left behind.
    std::map<std::string, std::vector<char>> before;
    for (const std::string& name : folder.Entries()) {
        before[name] = FileBytes(folder.File(name));
    }

    std::vector<std::string> arguments;
    // Works on a copy because the case is const. Only the first "@" is replaced, by the folder and
    // a slash: "@./good.state" becomes the folder followed by "/./good.state", another spelling of
    // the same file, and "@." names the folder itself. Arguments without "@", such as /dev/zero,
    // pass unchanged.
    for (std::string argument : c.arguments) {
        if (const auto at = argument.find('@'); at != std::string::npos) {
            argument.replace(at, 1, folder.Path().string() + "/");
        }
        arguments.push_back(argument);
    }
    const ToolRun run = Render(arguments);
    // This and the checks after it do not stop the test, so a wrong exit code still lets the
    // message and the folder contents be examined.
    EXPECT_EQ(run.exitCode, c.exitCode) << Describe(run);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << Describe(run);
    // Nothing new (not even a temporary file) and nothing changed.
    std::map<std::string, std::vector<char>> after;
    for (const std::string& name : folder.Entries()) {
        after[name] = FileBytes(folder.File(name));
    }
    // Map equality catches added, vanished and altered files at once. EXPECT_TRUE keeps file bytes
    // out of the failure text, and the tool's output is shown instead.
    EXPECT_TRUE(after == before) << Describe(run);
}

// Some rows depend on their fixtures. SaveStateFolderMissing aims its output at the existing
// other.wav, so an output replaced before the state fails to save shows up as a changed file.
// StateFromAnEndlessDevice reads a device that never reaches its end, so the tool has to limit how
// much it reads or the run would not finish. "In Gain=30 dB" has a valid unit and must be refused
// for its value, while "Saturation=40dB" has a number within range and must be refused for its
// unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    testing::Values(
        BadInputCase{"MissingInput", {"@missing.wav", "-o", "@out.wav"}, 1, "not found"},
        BadInputCase{"NotASoundFile", {"@text.wav", "-o", "@out.wav"}, 1, "cannot read"},
        BadInputCase{"ThreeChannels", {"@three.wav", "-o", "@out.wav"}, 1, "unsupported channel count"},
        BadInputCase{
            "UnknownParameter", {"@good.wav", "-o", "@out.wav", "--set", "Warmth=3"}, 1, "unknown parameter"},
        BadInputCase{
            "ValueOutOfRange", {"@good.wav", "-o", "@out.wav", "--set", "Saturation=140"}, 1, "out of range"},
        BadInputCase{
            "UnknownValueText", {"@good.wav", "-o", "@out.wav", "--set", "Bypass=maybe"}, 1, "not a value"},
        BadInputCase{
            "PresetOutOfRange", {"@good.wav", "-o", "@out.wav", "--preset", "20"}, 1, "no preset 20"},
        BadInputCase{
            "StateOfWrongSize", {"@good.wav", "-o", "@out.wav", "--load-state", "@short.state"}, 1, "state"},
        BadInputCase{
            "MissingState", {"@good.wav", "-o", "@out.wav", "--load-state", "@none.state"}, 1, "not found"},
        BadInputCase{
            "MissingModule", {"@good.wav", "-o", "@out.wav", "--plugin", "@none.vst3"}, 1, "cannot load"},
        BadInputCase{
            "ModuleNotALibrary", {"@good.wav", "-o", "@out.wav", "--plugin", "@fake.vst3"}, 1, "cannot load"},
        BadInputCase{"MissingOutputFolder", {"@good.wav", "-o", "@nowhere/out.wav"}, 1, "does not exist"},
        BadInputCase{"OutputOverInput", {"@good.wav", "-o", "@good.wav"}, 1, "overwrite the input"},
        BadInputCase{"EncodingTheFormatCannotHold",
                     {"@good.wav", "-o", "@out.flac", "--encoding", "float"},
                     1,
                     "cannot write"},
        BadInputCase{"NoOutputOption", {"@good.wav"}, 2, "no output file"},
        BadInputCase{"UnknownOption", {"@good.wav", "-o", "@out.wav", "--frobnicate"}, 2, "unknown option"},
        BadInputCase{
            "BlockSizeZero", {"@good.wav", "-o", "@out.wav", "--block-size", "0"}, 2, "--block-size"},
        BadInputCase{
            "PrecisionNot32Or64", {"@good.wav", "-o", "@out.wav", "--precision", "48"}, 2, "--precision"},
        BadInputCase{
            "SetWithoutValue", {"@good.wav", "-o", "@out.wav", "--set", "Saturation"}, 2, "NAME=VALUE"},
        BadInputCase{
            "FileAndGenerator", {"@good.wav", "-o", "@out.wav", "--generate", "sine"}, 2, "not both"},
        // Written files never replace a file that is read, nor each other, by any spelling or link.
        BadInputCase{"SaveStateOverInput",
                     {"@good.wav", "-o", "@out.wav", "--save-state", "@good.wav"},
                     1,
                     "would overwrite the input file"},
        BadInputCase{"OutputOverLoadedState",
                     {"@good.wav", "-o", "@good.state", "--load-state", "@good.state"},
                     1,
                     "would overwrite the state file"},
        BadInputCase{
            "SaveStateOverLoadedStateByLink",
            {"@good.wav", "-o", "@out.wav", "--load-state", "@good.state", "--save-state", "@./good.state"},
            1,
            "would overwrite the state file"},
        BadInputCase{"SaveStateOverOutput",
                     {"@good.wav", "-o", "@out.wav", "--save-state", "@out.wav"},
                     1,
                     "--output and --save-state name the same file"},
        BadInputCase{"OutputAndSaveInputSpelledDifferently",
                     {"@good.wav", "--output", "@same.wav", "--save-input", "@./same.wav"},
                     1,
                     "--output and --save-input name the same file"},
        BadInputCase{
            "OutputIsAHardLinkOfTheInputsLink", {"@link.wav", "-o", "@hard.wav"}, 1, "overwrite the input"},
        // A folder as the output makes a batch, whose output here would be the input itself.
        BadInputCase{
            "OutputIsTheInputsFolder", {"@good.wav", "-o", "@."}, 1, "would overwrite the input file"},
        // A failure after the output could have been written replaces nothing.
        BadInputCase{"SaveStateFolderMissing",
                     {"@good.wav", "-o", "@other.wav", "--save-state", "@nowhere/x.state"},
                     1,
                     "does not exist"},
        BadInputCase{
            "UnknownOutputExtension", {"@good.wav", "-o", "@out.mp3"}, 1, "unknown output extension"},
        BadInputCase{"SaveInputOfAnotherFormat",
                     {"@good.wav", "-o", "@out.wav", "--save-input", "@in.flac"},
                     1,
                     "in the output's format"},
        BadInputCase{"StateFromAnEndlessDevice",
                     {"@good.wav", "-o", "@out.wav", "--load-state", "/dev/zero"},
                     1,
                     "holds more than"},
        // Files that hold fewer frames than their headers claim.
        BadInputCase{"TruncatedWav", {"@long.wav", "-o", "@out.wav"}, 1, "but its header claims 48000"},
        BadInputCase{"TruncatedAiff", {"@long.aiff", "-o", "@out.aiff"}, 1, "but its header claims 48000"},
        BadInputCase{
            "TruncatedFlac", {"@long.flac", "-o", "@out.flac"}, 1, "of the 48000 frames its header claims"},
        // Values: a number with at most the parameter's own unit, a value text or a mode letter.
        BadInputCase{
            "OtherUnitX", {"@good.wav", "-o", "@out.wav", "--set", "Out Gain=100x"}, 1, "-24 to 24 dB"},
        BadInputCase{"UnitSpelledOut",
                     {"@good.wav", "-o", "@out.wav", "--set", "In Gain=30 decibels"},
                     1,
                     "-24 to 24 dB"},
        BadInputCase{
            "UnitDbfs", {"@good.wav", "-o", "@out.wav", "--set", "In Gain=-99dBFS"}, 1, "-24 to 24 dB"},
        BadInputCase{
            "DoublePercent", {"@good.wav", "-o", "@out.wav", "--set", "Saturation=500%%"}, 1, "0 to 100 %"},
        BadInputCase{
            "Hexadecimal", {"@good.wav", "-o", "@out.wav", "--set", "Saturation=0x40"}, 1, "0 to 100 %"},
        BadInputCase{
            "DecimalComma", {"@good.wav", "-o", "@out.wav", "--set", "Saturation=40,5"}, 1, "0 to 100 %"},
        BadInputCase{"AnotherParametersUnit",
                     {"@good.wav", "-o", "@out.wav", "--set", "Saturation=40dB"},
                     1,
                     "0 to 100 %"},
        BadInputCase{"InRangeUnitOutOfRangeValue",
                     {"@good.wav", "-o", "@out.wav", "--set", "In Gain=30 dB"},
                     1,
                     "out of range (-24 to 24 dB)"},
        BadInputCase{"ModeLetterBeyondD",
                     {"@good.wav", "-o", "@out.wav", "--set", "Saturation Mode=E"},
                     1,
                     "is not a value of Saturation Mode"}),
    [](const testing::TestParamInfo<BadInputCase>& param) { return std::string(param.param.name); });

} // namespace
} // namespace cindermill::tooltest
