// cindermill-render's outputs of every kind (files, links, devices, FIFOs, standard output), its
// behaviour on signals, its start-up and its defaults, run as a subprocess against this build's module.

#include "tests/tools/SoundFile.h"
#include "tests/tools/ToolRunner.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <sndfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace cindermill::tooltest {
namespace {

namespace fs = std::filesystem;

// Runs the render tool on small inputs and checks what reaches each kind of target, mostly by
// comparing it with a plain file or with the input. Render adds the module options and waits for
// the end; the interrupt tests start a ToolProcess instead, so that a signal can arrive while the
// tool is blocked. A ToolSetup carries what the arguments cannot: the working folder and where
// standard output goes. Streamed audio is collected by a FifoReader, created before the tool
// starts, because opening a FIFO for writing waits for a reader. Folder listings then show whether
// temporary files stayed behind.
const std::string kTool = CINDERMILL_RENDER_TOOL;
const std::string kModule = CINDERMILL_TEST_MODULE;

// The module options go in front because an argument list may contain "--", after which they would
// be taken for inputs.
std::vector<std::string> WithModule(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--plugin", kModule, "--no-progress"});
    return arguments;
}

// Relative paths among the tool's arguments are then resolved from this folder and not from the
// test's own.
ToolSetup InFolder(const std::string& folder) {
    ToolSetup setup;
    setup.folder = folder;
    return setup;
}

// For runs that write audio to "-": the tool's standard output goes to this path.
ToolSetup OutputTo(const std::string& output) {
    ToolSetup setup;
    setup.output = output;
    return setup;
}

ToolRun Render(std::vector<std::string> arguments, const ToolSetup& setup = {}) {
    return RunTool(kTool, WithModule(std::move(arguments)), setup);
}

std::string Describe(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "\nstderr:\n" + run.err;
}

// A file that cannot be opened reads as empty text.
std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Reads everything written into a FIFO until its writer closes it, in the background. Once the writer
// is done (or never came), Bytes releases a reader that still waits for one.
class FifoReader {
public:
    // The constructor returns at once while the thread waits in its open for a writer, so the tool
    // can be started after it.
    explicit FifoReader(std::string path)
        : mPath(std::move(path)), mThread([this] {
              std::ifstream fifo(mPath, std::ios::binary);
              // Reading ends when the last writer has closed the FIFO, not when the FIFO is merely
              // empty for a moment.
              mBytes.assign(std::istreambuf_iterator<char>(fifo), std::istreambuf_iterator<char>());
              // Set last, after the bytes are complete, so that Finish stops its loop only when
              // nothing is left to read.
              mDone.store(true);
          }) {}
    // The thread holds this object's address, so a copy would leave it working on the wrong
    // object.
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;
    // Destroying a thread that is still joinable ends the program, so this also covers tests that
    // an ASSERT leaves early.
    ~FifoReader() { Finish(); }

    // The join inside Finish is what makes reading mBytes here free of a race with the thread.
    // Later calls return the same bytes.
    std::string Bytes() {
        Finish();
        return mBytes;
    }

private:
    // Loops because the reader thread may not have reached its open yet; one attempt could come
    // too early and leave it waiting for good.
    void Finish() {
        while (!mDone.load()) {
            // A writer that opens and closes at once ends a reader's wait with nothing.
            const int descriptor = open(mPath.c_str(), O_WRONLY | O_NONBLOCK);
            // With O_NONBLOCK, opening for writing fails at once when nobody has the FIFO open for
            // reading, where a plain open would block. A failure here is therefore normal and is
            // simply tried again.
            if (descriptor >= 0) {
                close(descriptor);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // False on the second pass, when the destructor runs after Bytes has already joined the
        // thread.
        if (mThread.joinable()) {
            mThread.join();
        }
    }

    std::string mPath;
    std::string mBytes;
    std::atomic<bool> mDone{false};
    // Has to stay the last member: members are built in the order of declaration, and the thread
    // uses the path, the bytes and the flag as soon as it starts.
    std::thread mThread;
};

// An existing file is replaced with its permissions kept; a link writes the file it points to.
TEST(RenderTargetTest, ReplacedFilesKeepTheirPermissionsAndLinksAreFollowed) {
    ScratchFolder folder;
    const std::string in = folder.File("in.wav");
    ASSERT_EQ(Render({"--generate", "noise", "--length", "0.1", "-o", in}).exitCode, 0);
    // Two different modes, so that a fixed mode or the default from the umask cannot satisfy both
    // rounds.
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640)}) {
        const std::string out = folder.File("out.wav");
        std::ofstream(out) << "old";
        fs::permissions(out, mode);
        const ToolRun run = Render({in, "-o", out, "--quiet"});
        ASSERT_EQ(run.exitCode, 0) << Describe(run);
        EXPECT_EQ(fs::status(out).permissions(), mode);
        EXPECT_NE(FileText(out), "old");
    }
    std::ofstream(folder.File("target.wav")) << "old";
    // A relative link target is resolved from the link's own folder, so this names the target.wav
    // beside it.
    fs::create_symlink("target.wav", folder.File("link.wav"));
    const ToolRun run = Render({in, "-o", folder.File("link.wav"), "--quiet"});
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    // symlink_status looks at the link itself, where status would follow it. Renaming a new file
    // over the link would have turned it into a regular file and left the old text in target.wav.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder.File("link.wav"))));
    Sound written;
    EXPECT_TRUE(ReadSound(folder.File("target.wav"), written));
    // 0.1 s at 48000 Hz gives 4800 frames.
    EXPECT_EQ(written.Frames(), 4800);
}

// The encoding and format are passed to the file render and the streamed one alike; the flag
// chooses between naming the FIFO after -o and redirecting standard output into it.
struct StreamCase {
    const char* name;
    const char* encoding;
    const char* format;
    bool toStandardOutput;
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamTargetTest : public testing::TestWithParam<StreamCase> {};

// A FIFO or standard output gets the audio as it comes, with no temporary file and no rename; its
// samples are the ones a file gets.
TEST_P(StreamTargetTest, GivesTheSamplesAFileGets) {
    const StreamCase& c = GetParam();
    ScratchFolder folder;
    const std::string in = folder.File("in.wav");
    ASSERT_EQ(Render({"--generate", "noise", "--length", "0.3", "--channels", "1", "-o", in}).exitCode, 0);
    const std::vector<std::string> settings{"--set",    "Saturation=30", "--encoding",
                                            c.encoding, "--format",      c.format};
    // The name file.out tells nothing about the format, so the --format among the settings decides
    // it.
    std::vector<std::string> toFile{in, "-o", folder.File("file.out"), "--quiet"};
    toFile.insert(toFile.end(), settings.begin(), settings.end());
    ASSERT_EQ(Render(toFile).exitCode, 0);

    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Must come before the run: whoever opens the FIFO for writing, by name or as standard output,
    // would otherwise wait for a reader.
    FifoReader reader(fifo);
    // In both cases the audio ends up in the same FIFO. With "-" it gets there through the
    // redirected standard output set below.
    std::vector<std::string> streamed{in, "-o", c.toStandardOutput ? "-" : fifo};
    streamed.insert(streamed.end(), settings.begin(), settings.end());
    ToolSetup setup;
    if (c.toStandardOutput) {
        setup.output = fifo;
    }
    const ToolRun run = Render(streamed, setup);
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    if (c.toStandardOutput) {
        // Standard output carries the audio here, so summary text on it would corrupt the stream.
        // This run leaves out --quiet to have a summary to look for.
        EXPECT_NE(run.err.find("output   -"), std::string::npos) << "the summary moves to stderr";
    }
    // Bytes returns once the stream is complete, and the unnamed file is closed by the end of the
    // statement, before the folder is listed and the file read back.
    std::ofstream(folder.File("stream.out"), std::ios::binary) << reader.Bytes();
    EXPECT_TRUE(fs::is_fifo(fifo));
    // The complete list is compared, so a leftover temporary file would show up as an extra name.
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"fifo", "file.out", "in.wav", "stream.out"}));

    Sound file;
    Sound stream;
    ASSERT_TRUE(ReadSound(folder.File("file.out"), file));
    ASSERT_TRUE(ReadSound(folder.File("stream.out"), stream));
    // Formats and samples are compared rather than bytes, since a stream cannot be rewound to
    // correct its header. 0.3 s at 48000 Hz makes the 14400 frames.
    EXPECT_EQ(stream.format, file.format);
    EXPECT_EQ(stream.Frames(), 14400);
    EXPECT_EQ(stream.samples, file.samples);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamTargetTest,
                         testing::Values(StreamCase{"FloatWavToFifo", "float", "wav", false},
                                         StreamCase{"Pcm24WavToStandardOutput", "pcm24", "wav", true},
                                         StreamCase{"Pcm16WavToStandardOutput", "pcm16", "wav", true}),
                         [](const testing::TestParamInfo<StreamCase>& param) {
                             return std::string(param.param.name);
                         });

// Compares targets that differ in whether they can seek: AIFF to /dev/null succeeds, while AIFF
// and FLAC to a FIFO are refused.
TEST(RenderTargetTest, DevicesAreWrittenInPlaceAndOnlyWavIsStreamed) {
    ScratchFolder folder;
    const std::string in = folder.File("in.wav");
    ASSERT_EQ(Render({"--generate", "noise", "--length", "0.1", "-o", in}).exitCode, 0);
    const ToolRun run = Render({in, "-o", "/dev/null", "--quiet"});
    EXPECT_EQ(run.exitCode, 0) << Describe(run);
    // Still a character device, so the tool wrote into it and did not put a regular file in its
    // place.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    const ToolRun aiff = Render({in, "-o", "-", "--format", "aiff"}, OutputTo("/dev/null"));
    EXPECT_EQ(aiff.exitCode, 0) << "/dev/null can seek back: " << Describe(aiff);
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* format : {"aiff", "flac"}) {
        // A reader is used up by the first writer that closes the FIFO, so each format needs a new
        // one.
        FifoReader reader(fifo);
        const ToolRun refused = Render({in, "-o", fifo, "--format", format});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("cannot stream"), std::string::npos) << Describe(refused);
        EXPECT_EQ(reader.Bytes(), "") << "the FIFO was opened and closed with nothing sent";
    }
}

// Each signal is tried in two waits, one before any input has arrived and one in the middle of it,
// because only the second has a temporary output to remove.
struct InterruptCase {
    const char* name;
    int signal;
    const char* signalName;
    bool whileReading; // else while opening a FIFO with no writer
};

void PrintTo(const InterruptCase& c, std::ostream* os) {
    *os << c.name;
}

class InterruptTest : public testing::TestWithParam<InterruptCase> {};

// A signal ends the run wherever it waits: no temporary file stays, the target keeps its contents.
TEST_P(InterruptTest, EndsCleanlyAndLeavesTheTargetAsItWas) {
    const InterruptCase& c = GetParam();
    ScratchFolder folder;
    const std::string wav = folder.File("in.wav");
    ASSERT_EQ(Render({"--generate", "noise", "--length", "1", "-o", wav}).exitCode, 0);
    // This text is no sound file, so any write to the target would change it.
    std::ofstream(folder.File("out.wav")) << "keep";
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Three entries: fifo, in.wav and out.wav. While the tool reads its input there is a fourth,
    // which has to be gone at the end.
    const std::vector<std::string> before = folder.Entries();

    std::thread writer;
    // Declared outside the thread so that the FIFO stays open after the thread ends. Closing it
    // early would give the tool an end of file, and the run would finish instead of waiting.
    std::ofstream feed;
    if (c.whileReading) {
        // The header and some audio, then nothing until the tool has ended.
        writer = std::thread([&] {
            // This open blocks until the tool opens the FIFO for reading, which is why it runs in
            // a thread of its own.
            feed.open(fifo, std::ios::binary);
            // One second is 48000 frames, so 40000 bytes stop short of the end. They also fit into
            // a Linux pipe's usual 64 KiB, so the write does not depend on how fast the tool
            // reads.
            feed << FileText(wav).substr(0, 40000);
            // Empties the stream's buffer now. Bytes left for the later close would go to a pipe
            // without a reader, and that raises SIGPIPE in the test itself.
            feed.flush();
        });
    }
    ToolProcess process(kTool, WithModule({fifo, "-o", folder.File("out.wav")}));
    ASSERT_TRUE(process.Started());
    if (c.whileReading) {
        // After the join the audio has been handed over, and this thread may use feed without a
        // race.
        writer.join();
    }
    // The tool waits in the kernel: for a writer to open the FIFO, or for more data. (A kernel that
    // does not tell where a process waits lets this time out; the signal must end the tool anyway.)
    const bool waiting = process.WaitUntilWaitingIn(c.whileReading ? "pipe_read" : "wait_for_partner", 10.0);
    // Goes into the test report only; a wait that was not seen does not fail the test.
    RecordProperty("seen waiting", waiting ? "yes" : "no");
    if (c.whileReading) {
        EXPECT_EQ(folder.Entries().size(), before.size() + 1) << "the temporary output exists";
    }
    process.Signal(c.signal);
    const ToolRun run = process.Wait();
    // Only after the tool has ended, so that the signal and not an end of file stops it. On a
    // stream that was never opened, close does no harm.
    feed.close();
    EXPECT_EQ(run.exitCode, 1) << Describe(run);
    EXPECT_NE(run.err.find(std::string("interrupted by ") + c.signalName), std::string::npos)
        << Describe(run);
    // The same names as before the start: no temporary output remains, and none of the three files
    // has been removed.
    EXPECT_EQ(folder.Entries(), before);
    EXPECT_EQ(FileText(folder.File("out.wav")), "keep");
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptTest,
                         testing::Values(InterruptCase{"SigintWhileOpening", SIGINT, "SIGINT", false},
                                         InterruptCase{"SigtermWhileOpening", SIGTERM, "SIGTERM", false},
                                         InterruptCase{"SighupWhileOpening", SIGHUP, "SIGHUP", false},
                                         InterruptCase{"SigintWhileReading", SIGINT, "SIGINT", true},
                                         InterruptCase{"SigtermWhileReading", SIGTERM, "SIGTERM", true},
                                         InterruptCase{"SighupWhileReading", SIGHUP, "SIGHUP", true}),
                         [](const testing::TestParamInfo<InterruptCase>& param) {
                             return std::string(param.param.name);
                         });

struct StartupCase {
    const char* name;
    std::vector<std::string> settings; // "@" stands for the scratch folder
};

void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupTest : public testing::TestWithParam<StartupCase> {};

// The effect's start-up fade is over before the first input frame: an impulse at frame 0 comes out
// exactly as one in the middle of the file.
TEST_P(StartupTest, AnImpulseAtTheFirstFrameComesOutAtFullLevel) {
    ScratchFolder folder;
    // Needs neither an input nor an output file: the run only stores its settings. The state is
    // made for every case, though only LoadedState reads it.
    ASSERT_EQ(Render({"--set", "Saturation=20", "--set", "Saturation Mode=B", "--save-state",
                      folder.File("s.state")})
                  .exitCode,
              0);
    std::vector<std::string> settings;
    for (std::string setting : GetParam().settings) {
        // "@s.state" becomes the path of the state saved above; option names and values pass
        // unchanged.
        if (setting.front() == '@') {
            setting = folder.File(setting.substr(1));
        }
        settings.push_back(setting);
    }
    Sound outputs[2];
    // Both renders share every setting and differ only in the impulse's place: frame 0 for the
    // first, frame 24000 for the second.
    for (int k = 0; k < 2; ++k) {
        const std::string out = folder.File("out" + std::to_string(k) + ".wav");
        std::vector<std::string> arguments{"--generate", "impulse", "--impulse-at", k == 0 ? "0" : "24000",
                                           "--channels", "1",       "-o",           out,
                                           "--quiet"};
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        const ToolRun run = Render(arguments);
        ASSERT_EQ(run.exitCode, 0) << Describe(run);
        ASSERT_TRUE(ReadSound(out, outputs[k]));
    }
    // Without a clear impulse here, two silent outputs would pass the comparison below. It also
    // shows that the output is lined up with the input, with the latency taken out.
    ASSERT_GT(std::abs(outputs[1].At(24000, 0)), 0.1);
    // Frame 5 of the first output is held against frame 24005 of the second, with no tolerance: a
    // fade that still acted on the first frames would change their values.
    for (int i = 0; i < 600; ++i) {
        ASSERT_EQ(outputs[0].At(i, 0), outputs[1].At(24000 + i, 0)) << "frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupTest,
                         testing::Values(StartupCase{"Plain", {"--set", "Saturation=20"}},
                                         StartupCase{"Preset", {"--preset", "0"}},
                                         StartupCase{"LoadedState", {"--load-state", "@s.state"}}),
                         [](const testing::TestParamInfo<StartupCase>& param) {
                             return std::string(param.param.name);
                         });

struct SampleSizeCase {
    const char* name;
    const char* encoding;
    const char* expected;
};

void PrintTo(const SampleSizeCase& c, std::ostream* os) {
    *os << c.name;
}

class DefaultSampleSizeTest : public testing::TestWithParam<SampleSizeCase> {};

// The default sample size follows the input, so that the host bypass gives back every input sample.
TEST_P(DefaultSampleSizeTest, HostBypassIsLossless) {
    const SampleSizeCase& c = GetParam();
    ScratchFolder folder;
    Sound input;
    input.channels = 2;
    input.sampleRate = 44100;
    // Any name other than pcm32 and double gives 16-bit PCM.
    input.format = SF_FORMAT_WAV | (std::string(c.encoding) == "pcm32"    ? SF_FORMAT_PCM_32
                                    : std::string(c.encoding) == "double" ? SF_FORMAT_DOUBLE
                                                                          : SF_FORMAT_PCM_16);
    // The samples are interleaved, so 10000 values make 5000 stereo frames.
    for (int i = 0; i < 2 * 5000; ++i) {
        // The small term reaches 6e-9. Near 0.7 a 32-bit float has steps of about 6e-8 and would
        // lose it, while 32-bit PCM, with steps of about 4.7e-10, keeps it. The peak stays below
        // 1, so nothing clips.
        input.samples.push_back(0.7 * std::sin(0.0123 * i) + 1e-9 * (i % 7));
    }
    ASSERT_TRUE(WriteSound(folder.File("in.wav"), input));
    // Read back so that input holds what the file really stores, after rounding to its encoding,
    // and not the values computed above.
    ASSERT_TRUE(ReadSound(folder.File("in.wav"), input));
    const ToolRun run = Render({folder.File("in.wav"), "-o", folder.File("out.wav"), "--host-bypass"});
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
    Sound output;
    ASSERT_TRUE(ReadSound(folder.File("out.wav"), output));
    // The command names no encoding, so this shows that the output's encoding follows the input's
    // as well.
    EXPECT_EQ(output.format, input.format);
    EXPECT_EQ(output.samples, input.samples);
}

// A 32-bit float has 24 significant bits, enough for 16-bit PCM but not for 32-bit PCM or double,
// which therefore need 64-bit samples.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultSampleSizeTest,
                         testing::Values(SampleSizeCase{"Pcm32", "pcm32", "64-bit samples"},
                                         SampleSizeCase{"Double", "double", "64-bit samples"},
                                         SampleSizeCase{"Pcm16", "pcm16", "32-bit samples"}),
                         [](const testing::TestParamInfo<SampleSizeCase>& param) {
                             return std::string(param.param.name);
                         });

// --allow-truncated renders the frames a file holds, says so, and the output ends with them.
TEST(RenderToolCommandLineTest, AllowedTruncatedFilesRenderWhatTheyHold) {
    ScratchFolder folder;
    for (const char* name : {"cut.wav", "cut.flac"}) {
        const std::string in = folder.File(name);
        ASSERT_EQ(Render({"--generate", "noise", "--length", "1", "--encoding", "pcm16", "-o", in}).exitCode,
                  0);
        // Cutting the file leaves its header at the front, still announcing the full 48000 frames.
        fs::resize_file(in, fs::file_size(in) / 2);
        const std::string out = folder.File(std::string("out-") + name);
        const ToolRun run = Render({in, "-o", out, "--allow-truncated"});
        ASSERT_EQ(run.exitCode, 0) << Describe(run);
        EXPECT_NE(run.err.find("is truncated"), std::string::npos) << Describe(run);
        Sound rendered;
        ASSERT_TRUE(ReadSound(out, rendered));
        // The range is wide because half of a compressed file need not hold half of the frames; in
        // the WAV file it is about 24000.
        EXPECT_GT(rendered.Frames(), 10000);
        EXPECT_LT(rendered.Frames(), 48000);
        // The space after the number makes it match as a whole, so 2400 would not be found in
        // 24000.
        EXPECT_NE(run.out.find("frames   " + std::to_string(rendered.Frames()) + " "), std::string::npos)
            << run.out;
    }
}

TEST(RenderToolCommandLineTest, SpellingsOfOneValueGiveOneSetting) {
    ScratchFolder folder;
    const std::string in = folder.File("in.wav");
    ASSERT_EQ(Render({"--generate", "noise", "--length", "0.05", "-o", in}).exitCode, 0);
    // Typed text on the left, the summary's form on the right. Upper or lower case, the unit and
    // the space before it make no difference, and a list value may be given by its index counted
    // from 0, so 2 is C.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"In Gain=-3", "In Gain = -3.00 dB"},         {"In Gain=-3dB", "In Gain = -3.00 dB"},
        {"in gain=-3 DB", "In Gain = -3.00 dB"},      {"Saturation=40 %", "Saturation = 40.00 %"},
        {"Saturation Mode=C", "Saturation Mode = C"}, {"Saturation Mode=c", "Saturation Mode = C"},
        {"Saturation Mode=2", "Saturation Mode = C"}, {"Bypass=ON", "Bypass = on"},
    };
    for (const auto& [setting, shown] : cases) {
        // Runs without --quiet, because the setting is read from the summary.
        const ToolRun run = Render({in, "-o", folder.File("out.wav"), "--set", setting});
        ASSERT_EQ(run.exitCode, 0) << setting << "\n" << Describe(run);
        EXPECT_NE(run.out.find(shown), std::string::npos) << setting << "\n" << run.out;
    }
}

TEST(RenderToolCommandLineTest, DoubleDashEndsTheOptionsAndModulesLoadByRelativePaths) {
    ScratchFolder folder;
    // The full path starts with the folder, so this name is not mistaken for an option; the next
    // run gives it bare.
    ASSERT_EQ(Render({"--generate", "noise", "--length", "0.05", "-o", folder.File("-in.wav")}).exitCode, 0);
    const ToolRun dashed =
        Render({"-o", folder.File("out.wav"), "--quiet", "--", "-in.wav"}, InFolder(folder.File("")));
    EXPECT_EQ(dashed.exitCode, 0) << Describe(dashed);

    // The library file, named from its own folder.
    const fs::path library = fs::path(kModule) / "Contents" / "x86_64-linux" / "Cindermill.so";
    // Calls RunTool directly because Render would add a --plugin of its own. The bare name
    // matters: dlopen looks up a name without a slash on the library search path, not in the
    // working folder.
    const ToolRun byName =
        RunTool(kTool, {"--plugin", "Cindermill.so", "--list"}, InFolder(library.parent_path().string()));
    EXPECT_EQ(byName.exitCode, 0) << Describe(byName);
    EXPECT_NE(byName.out.find("latency 512 frames"), std::string::npos);
}

TEST(RenderToolCommandLineTest, SummaryNamesEncodingsAndCountsEveryProcessedFrame) {
    ScratchFolder folder;
    Sound law;
    law.channels = 1;
    // At this rate the 0.35 s of start-up are 2800 frames, so the total expected below is 2800 + 2
    // + 512 + 1 + 512 = 3827.
    law.sampleRate = 8000;
    law.format = SF_FORMAT_WAV | SF_FORMAT_ULAW;
    law.samples.assign(1, 0.5);
    ASSERT_TRUE(WriteSound(folder.File("law.wav"), law));
    const ToolRun run = Render({folder.File("law.wav"), "-o", folder.File("out.wav")});
    ASSERT_EQ(run.exitCode, 0) << Describe(run);
    EXPECT_NE(run.out.find("(WAV, u-law)"), std::string::npos) << run.out;
    // One input frame: the start-up (0.35 s and the latency, two more), the frame and the flush.
    EXPECT_NE(run.out.find("for " + std::to_string(2800 + 2 + 512 + 1 + 512) + " frames processed"),
              std::string::npos)
        << run.out;
}

} // namespace
} // namespace cindermill::tooltest
