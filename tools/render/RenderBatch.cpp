/*
 * Renders many input files through one plug-in module with a pool of worker threads. RunBatch
 * expands folders into files, gives each file its own options and output path, and checks all
 * paths and settings before the first render. The workers then claim files by a shared atomic
 * index and call RenderFile for each, while the calling thread redraws the progress bar until the
 * last worker reports its end. Messages and bar share one locked console. Global atomic counters
 * mirror the state of the batch, so that a signal handler can write a summary without locks or
 * allocation.
 */
#include "tools/render/RenderBatch.h"

#include "tools/hostkit/DefaultModule.h"
#include "tools/hostkit/FileIdentity.h"
#include "tools/hostkit/InterruptCleanup.h"
#include "tools/hostkit/ModuleLoader.h"
#include "tools/hostkit/PluginSession.h"
#include "tools/render/AudioFileReader.h"
#include "tools/render/ProgressBar.h"
#include "tools/render/RenderCommand.h"
#include "tools/render/RenderFiles.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace cindermill::render {

namespace {

namespace fs = std::filesystem;

constexpr const char* kHostName = "cindermill-render";

int BatchFailure(const std::string& message) {
    std::fprintf(stderr, "cindermill-render: error: %s\n", message.c_str());
    return kExitFailure;
}

// An empty path and "-" are never folders, even if a folder named "-" exists. The error_code
// overload turns a failed lookup into false instead of an exception.
bool IsFolder(const std::string& path) {
    std::error_code code;
    return !path.empty() && path != "-" && fs::is_directory(path, code);
}

// The lines of the workers, one at a time, each on a line of its own above the progress bar.
class BatchConsole final : public Console {
public:
    BatchConsole(int64_t total, bool progress) : mBar(total, progress) {}

    // The lock covers clearing, writing and flushing as one step, so lines from two workers cannot
    // mix. The flush gets the text out before the bar is drawn again, which may be on another
    // stream.
    void Print(std::FILE* stream, const std::string& text) override {
        std::lock_guard lock(mMutex);
        mBar.Clear();
        std::fputs(text.c_str(), stream);
        std::fflush(stream);
    }
    // Takes the total done so far, not an increment.
    void Progress(int64_t done) {
        std::lock_guard lock(mMutex);
        mBar.Update(done);
    }
    void Finish() {
        std::lock_guard lock(mMutex);
        mBar.Finish();
    }

private:
    std::mutex mMutex;
    ProgressBar mBar;
};

// kNotStarted is the initial state and remains on files no worker got to; the final summary counts
// those separately.
enum class Outcome { kNotStarted, kRendered, kFailed };

struct BatchFile {
    RenderOptions options;
    RenderResult result;
    double sampleRate = 0.0;
    Outcome outcome = Outcome::kNotStarted;
};

// Frames the batch processes, for its progress bar: start-up, input and flush of every regular file
// whose header tells its length (anything else fails on its turn).
int64_t PlannedFrames(const std::vector<BatchFile>& files, uint32_t latency) {
    int64_t total = 0;
    for (const BatchFile& file : files) {
        AudioFileReader reader;
        std::string ignored;
        // A file that does not open adds nothing to the total. With a latency of 64, a file of
        // 48000 frames adds 48064 plus its start-up frames.
        if (reader.Open(file.options.input, true, ignored, true)) {
            total += StartupFrames(reader.SampleRate(), latency) + reader.Frames() + latency;
        }
    }
    return total;
}

// No output replaces an input, the state file, the module or another output, however spelled.
bool CheckBatchPaths(const std::vector<BatchFile>& files, const RenderOptions& options,
                     const std::string& modulePath, std::string& error) {
    struct Named {
        std::string what;
        std::string path;
        hostkit::FileIdentity identity;
    };
    std::vector<Named> reads;
    for (const BatchFile& file : files) {
        reads.push_back({"the input file", file.options.input, hostkit::IdentifyFile(file.options.input)});
    }
    if (!options.loadState.empty()) {
        reads.push_back({"the state file", options.loadState, hostkit::IdentifyFile(options.loadState)});
    }
    std::string moduleError;
    // If the library cannot be resolved, the module is left out of the comparison and the reason
    // is dropped here; RunBatch loads the same path afterwards and reports a failure then.
    if (const std::string library = hostkit::ModuleLoader::ResolveLibraryPath(modulePath, moduleError);
        !library.empty()) {
        reads.push_back({"the module", library, hostkit::IdentifyFile(library)});
    }
    std::vector<Named> writes;
    for (const BatchFile& file : files) {
        Named write{"the output of " + file.options.input, file.options.output,
                    hostkit::IdentifyFile(file.options.output)};
        for (const Named& read : reads) {
            if (hostkit::SameFile(write.identity, read.identity)) {
                error = write.what + ", " + write.path + ", would overwrite " + read.what + " " + read.path;
                return false;
            }
        }
        // Outputs are compared with the earlier ones only, and each is added after its own check,
        // so none is compared with itself. The inputs a/kick.wav and b/kick.wav are a typical
        // clash: both map to kick.wav in the output folder.
        for (const Named& other : writes) {
            if (hostkit::SameFile(write.identity, other.identity)) {
                error = other.what + " and " + write.what + " would both be " + write.path +
                        " (inputs of a batch need different names)";
                return false;
            }
        }
        writes.push_back(std::move(write));
    }
    return true;
}

// The batch's counts, for the summary an interruption writes from its signal handler.
std::atomic<int> gFilesTotal{0};
std::atomic<int> gFilesRendered{0};
std::atomic<int> gFilesFailed{0};
// A signal handler may use atomics only if they are lock-free; with a lock inside, it could wait
// forever on the thread it interrupted.
static_assert(std::atomic<int>::is_always_lock_free);

// Uses write() because it may be called in a signal handler, unlike stdio, whose locks or buffers
// the interrupted thread may be using.
void WriteOut(const char* text, std::size_t length) noexcept {
    const ssize_t ignored = write(STDOUT_FILENO, text, length);
    (void)ignored;
}

// Fills the buffer from its end, as the lowest digit comes first: 120 puts '0', '2', '1' into
// places 15, 14 and 13, then writes three characters from place 13. The do loop prints a 0 for
// zero, and negative values are shown as 0.
void WriteNumber(int value) noexcept {
    char digits[16];
    std::size_t count = 0;
    auto magnitude = static_cast<unsigned>(value < 0 ? 0 : value);
    do {
        digits[sizeof(digits) - 1 - count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0 && count < sizeof(digits));
    WriteOut(digits + sizeof(digits) - count, count);
}

void WriteLiteral(const char* text) noexcept {
    WriteOut(text, std::strlen(text));
}

// The summary line of a batch that a signal ends: what was finished before it stays.
void ReportInterruptedBatch() noexcept {
    // The counters are read one by one while workers may still run. "Not finished" is the
    // remainder, covering both running and unstarted files: 10 files with 6 rendered and 1 failed
    // leave 3.
    const int total = gFilesTotal.load();
    const int rendered = gFilesRendered.load();
    const int failed = gFilesFailed.load();
    WriteLiteral("batch    ");
    WriteNumber(total);
    WriteLiteral(" files: ");
    WriteNumber(rendered);
    WriteLiteral(" rendered, ");
    WriteNumber(failed);
    WriteLiteral(" failed, ");
    WriteNumber(total - rendered - failed);
    WriteLiteral(" not finished (interrupted)\n");
}

std::string PlainNumber(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

} // namespace

// A single input also makes a batch if it is a folder or if the output is one. An output folder
// alone is enough, even with no input at all.
bool IsBatch(const RenderOptions& options) {
    if (options.inputs.size() > 1 || IsFolder(options.output)) {
        return true;
    }
    return options.inputs.size() == 1 && IsFolder(options.inputs.front());
}

bool ExpandBatchInputs(const std::vector<std::string>& inputs, std::vector<std::string>& files,
                       std::string& error) {
    files.clear();
    for (const std::string& input : inputs) {
        if (!IsFolder(input)) {
            // A file that is missing or unreadable fails on its turn, like any bad input.
            files.push_back(input);
            continue;
        }
        std::vector<std::string> found;
        std::error_code code;
        // Looks at the folder itself, not at its subfolders. Names starting with a dot, names
        // without a known audio extension and directories are passed over. An iteration error ends
        // the loop and is reported after it.
        for (fs::directory_iterator entry(input, code), end; !code && entry != end; entry.increment(code)) {
            const std::string name = entry->path().filename().string();
            std::error_code typeCode;
            if (name.starts_with(".") || !ContainerFromPath(name) ||
                fs::is_directory(entry->path(), typeCode)) {
                continue;
            }
            found.push_back(entry->path().string());
        }
        if (code) {
            error = "cannot read the folder " + input + ": " + code.message();
            return false;
        }
        // Directory order is unspecified, so each folder's files are sorted for a repeatable
        // batch. The order of the arguments themselves is kept.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return true;
}

std::string BatchOutputPath(const std::string& input, const std::string& folder,
                            const OutputFormatRequest& request) {
    fs::path name = fs::path(input).filename();
    // The extension changes only if the name does not already stand for the requested container,
    // so an accepted spelling is kept. Only the last extension is replaced: "take.1.flac" keeps
    // its "take.1".
    if (request.container && ContainerFromPath(name.string()) != request.container) {
        name.replace_extension(ContainerExtension(*request.container));
    }
    return (fs::path(folder) / name).string();
}

// Everything that can refuse the whole batch comes before the first worker starts, and the path
// check comes before any output is written. Returns kExitSuccess only if every file was rendered.
int RunBatch(const RenderOptions& options) {
    // An interruption removes the files being written; the finished ones are complete and stay.
    hostkit::InstallInterruptCleanup(
        kHostName, "the files finished before it are complete; unfinished ones were removed");
    if (!options.saveInput.empty() || !options.saveState.empty() || !options.savePreset.empty()) {
        return BatchFailure(
            "--save-input, --save-state and --save-preset apply to one input, not to a batch");
    }
    if (!IsFolder(options.output)) {
        return BatchFailure("the outputs of a batch go into a folder; --output " + options.output +
                            " is not an existing folder");
    }
    std::string error;
    std::vector<std::string> inputs;
    if (!ExpandBatchInputs(options.inputs, inputs, error)) {
        return BatchFailure(error);
    }
    if (inputs.empty()) {
        return BatchFailure("no audio files to render (a folder's .wav, .flac, .aif and .aiff files are)");
    }
    // Sized once and never resized, since the workers hold references to its elements and pointers
    // to their results.
    std::vector<BatchFile> files(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        RenderOptions& job = files[i].options;
        job = options;
        job.list = false;
        job.input = inputs[i];
        job.inputs = {inputs[i]};
        job.output = BatchOutputPath(inputs[i], options.output, options.outputFormat);
    }
    const std::string modulePath = options.plugin.empty() ? hostkit::DefaultModulePath() : options.plugin;
    if (!CheckBatchPaths(files, options, modulePath, error)) {
        return BatchFailure(error);
    }
    // The state is read once: a FIFO or a device delivers it only once.
    std::vector<uint8_t> state;
    if (!options.loadState.empty() && !ReadStateFile(options.loadState, state, error)) {
        return BatchFailure(error);
    }

    // The module and the settings are checked once before any file: a module that does not load or a
    // setting it refuses fails the whole batch. This session also keeps the module loaded meanwhile.
    hostkit::PluginSession probe;
    if (!probe.Load(modulePath, kHostName, error)) {
        return BatchFailure(error);
    }
    {
        // With inputs and output cleared, RenderFile gets the settings and the state but no file
        // to work on.
        RenderOptions check = options;
        check.inputs.clear();
        check.input.clear();
        check.output.clear();
        check.quiet = true;
        // The settings alone, applied as a single render with no input applies them.
        FileContext quiet;
        quiet.state = options.loadState.empty() ? nullptr : &state;
        if (RenderFile(check, quiet) != kExitSuccess) {
            return kExitFailure;
        }
    }

    // The counters are set before the report is installed, so an early signal does not print stale
    // numbers. Stdout is flushed first because the handler writes directly to the descriptor, past
    // any buffered text.
    gFilesTotal.store(static_cast<int>(files.size()));
    gFilesRendered.store(0);
    gFilesFailed.store(0);
    if (!options.quiet) {
        std::fflush(stdout);
        hostkit::SetInterruptReport(ReportInterruptedBatch);
    }
    // hardware_concurrency may return 0, hence the minimum of 1. There are never more workers than
    // files: 8 jobs for 3 files start 3 threads.
    const int workers = static_cast<int>(std::min<std::size_t>(
        options.jobs > 0 ? static_cast<std::size_t>(options.jobs)
                         : std::max<std::size_t>(1, std::thread::hardware_concurrency()),
        files.size()));
    BatchConsole console(PlannedFrames(files, probe.LatencySamples()), options.progress && !options.quiet);
    std::atomic<int64_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<std::size_t> next{0};
    // Starts at the full number of workers, before any thread exists, so the waiting loop below
    // cannot end early.
    std::atomic<int> running{workers};
    std::mutex endMutex;
    std::condition_variable ended;

    const auto start = std::chrono::steady_clock::now();
    const auto work = [&] {
        // fetch_add hands each index to exactly one worker. An index claimed after stop was set is
        // not rendered, and its file stays kNotStarted.
        for (std::size_t i = next.fetch_add(1); i < files.size() && !stop.load(); i = next.fetch_add(1)) {
            BatchFile& file = files[i];
            FileContext context;
            context.label = file.options.input;
            context.console = &console;
            context.state = options.loadState.empty() ? nullptr : &state;
            context.progress = &done;
            // Without --fail-fast the pointer is null, and one failed file does not hold up the
            // others.
            context.stop = options.failFast ? &stop : nullptr;
            context.result = &file.result;
            context.regularFilesOnly = true;
            // RenderFile gets the rendered counter itself; this loop adds only to the failed one.
            context.committed = &gFilesRendered;
            const bool ok = RenderFile(file.options, context) == kExitSuccess;
            file.outcome = ok ? Outcome::kRendered : Outcome::kFailed;
            if (!ok) {
                gFilesFailed.fetch_add(1);
            }
            if (!ok && options.failFast) {
                stop.store(true);
            }
        }
        // The count drops under the mutex the main thread holds while testing it, so the last
        // notification cannot fall between its test and its wait.
        std::lock_guard lock(endMutex);
        --running;
        ended.notify_all();
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(workers));
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back(work);
    }
    {
        std::unique_lock lock(endMutex);
        while (running.load() > 0) {
            // Wakes at least about every 100 ms to redraw the bar, or sooner when a worker ends. A
            // spurious wake-up does no harm, as the loop tests the count again. The mutex is
            // released while drawing so that a worker can end meanwhile.
            ended.wait_for(lock, std::chrono::milliseconds(100));
            lock.unlock();
            console.Progress(done.load());
            lock.lock();
        }
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    console.Finish();
    // Removed before the normal summary is built, so that a late signal does not add a second one.
    hostkit::SetInterruptReport(nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    int rendered = 0;
    int failed = 0;
    int64_t frames = 0;
    double audioSeconds = 0.0;
    std::string failures;
    // All workers have been joined, so outcomes and results are read without a lock, in input
    // order whatever order they finished in.
    for (const BatchFile& file : files) {
        if (file.outcome == Outcome::kRendered) {
            ++rendered;
            frames += file.result.frames;
            audioSeconds += static_cast<double>(file.result.frames) / file.result.sampleRate;
        } else if (file.outcome == Outcome::kFailed) {
            ++failed;
            failures += "failed   " + file.options.input + "\n";
        }
    }
    // What is neither rendered nor failed was never started, which happens only after --fail-fast
    // stopped the batch.
    const int skipped = static_cast<int>(files.size()) - rendered - failed;
    if (!options.quiet) {
        std::string text = "batch    " + std::to_string(files.size()) +
                           " files: " + std::to_string(rendered) + " rendered, " + std::to_string(failed) +
                           " failed";
        if (skipped > 0) {
            text += ", " + std::to_string(skipped) + " not started (--fail-fast)";
        }
        text += "\n" + failures;
        text += "frames   " + std::to_string(frames) + " (" + PlainNumber(audioSeconds, 3) + " s of audio)\n";
        // The factor is audio length over elapsed time: 90 s of audio in 4.5 s gives 20.0 x
        // realtime. The test for zero avoids a division by zero on an immeasurably short run.
        text += "time     " + PlainNumber(seconds, 3) + " s with " + std::to_string(workers) + " worker" +
                (workers == 1 ? "" : "s") + ", " +
                PlainNumber(seconds > 0.0 ? audioSeconds / seconds : 0.0, 1) + " x realtime\n";
        std::fputs(text.c_str(), stdout);
    }
    return failed == 0 && skipped == 0 ? kExitSuccess : kExitFailure;
}

} // namespace cindermill::render
