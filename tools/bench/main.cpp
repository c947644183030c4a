// cindermill-bench: measures the throughput of a VST 3 effect module or an LV2 bundle, loaded as a host
// loads it.

#include "effect/CindermillIdentity.h"
#include "effect/dsp/ProcessKernels.h"
#include "tools/bench/BenchCommandLine.h"
#include "tools/bench/BenchReport.h"
#include "tools/bench/BenchRunner.h"
#include "tools/hostkit/DefaultModule.h"
#include "tools/hostkit/InterruptCleanup.h"
#include "tools/hostkit/PendingFile.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <span>
#include <unistd.h>

namespace {

constexpr int kExitFailure = 1;

int Failure(const std::string& message) {
    std::fprintf(stderr, "cindermill-bench: error: %s\n", message.c_str());
    return kExitFailure;
}

// Serves as the progress callback of RunBenchmarks. Nothing is written unless stderr is a
// terminal, so a redirected log gets no control characters. Each call starts with a carriage
// return and overwrites the count before it: 3 of 12 shows "3 / 12", while 12 of 12 is followed by
// an erase of the line, which leaves it clear for the next output.
void ShowProgress(std::size_t done, std::size_t total) {
    if (isatty(STDERR_FILENO) == 1) {
        std::fprintf(stderr, "\r%zu / %zu%s", done, total, done == total ? "\r\033[K" : "");
    }
}

// The measurement, once the command line was read into options.
int Measure(cindermill::bench::BenchOptions& options) {
    using namespace cindermill;
    std::string error;
    // The JSON file is opened first, so that a target that cannot be written fails before the run.
    hostkit::PendingFile jsonFile;
    // A target of "-" means standard output, so no file is created for it and jsonFile stays
    // unused.
    if (!options.json.empty() && options.json != "-" && !jsonFile.Create(options.json, error)) {
        return Failure(error);
    }
    hostkit::InstallInterruptCleanup("cindermill-bench");
    const std::string module = options.plugin.empty() ? hostkit::DefaultModulePath() : options.plugin;
    std::unique_ptr<bench::BenchTarget> target = bench::OpenBenchTarget(module, error);
    if (!target) {
        return Failure(error);
    }
    std::unique_ptr<bench::BenchTarget> other;
    if (!options.compare.empty()) {
        other = bench::OpenBenchTarget(options.compare, error);
        if (!other) {
            // The prefix tells the user that the second module failed, not the one being measured.
            return Failure("the plug-in to compare with: " + error);
        }
    }
    // LV2 buffers hold 32-bit samples: unless asked otherwise, only those are measured.
    if (!options.sampleSizesGiven && (!target->SupportsSampleSize(hostkit::SampleSize::k64) ||
                                      (other && !other->SupportsSampleSize(hostkit::SampleSize::k64)))) {
        // One target without 64-bit support is enough to drop that size for both, so the two are
        // compared on the same sizes. Sizes given on the command line are left as they are.
        options.sampleSizes = {hostkit::SampleSize::k32};
    }
    // Started once the modules are open, so totalSeconds covers the benchmark run but not the
    // loading.
    const auto start = std::chrono::steady_clock::now();
    std::vector<bench::BenchResult> results;
    if (!bench::RunBenchmarks(*target, other.get(), options, results, ShowProgress, error)) {
        return Failure(error);
    }
    bench::BenchContext context;
    context.module = target->LibraryPath();
    context.instructionSet = dsp::SimdPathName(dsp::BestSimdPath());
    // The context keeps only a pointer, so the options must outlive it; they belong to main.
    context.options = &options;
    if (other) {
        context.otherModule = other->LibraryPath();
        context.otherPlugin = other->PluginName();
        context.otherFormat = other->FormatName();
    }
    context.totalSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const std::string table = bench::BenchTable(context, results);
    // With the JSON on stdout, the table goes to stderr, so that a program reading the output gets
    // JSON alone.
    if (options.json == "-") {
        std::fputs(table.c_str(), stderr);
        std::fputs(bench::BenchJson(context, results).c_str(), stdout);
        return 0;
    }
    std::fputs(table.c_str(), stdout);
    if (!options.json.empty()) {
        const std::string json = bench::BenchJson(context, results);
        const auto* bytes = reinterpret_cast<const unsigned char*>(json.data());
        // Commit is reached only after WriteAll succeeded. If either fails, the table has already
        // been printed, but the run still ends with an error.
        if (!jsonFile.WriteAll(std::span(bytes, json.size()), error) || !jsonFile.Commit(error)) {
            return Failure(error);
        }
        std::printf("JSON written to %s\n", options.json.c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace cindermill;
    const hostkit::ToolFront tool{"cindermill-bench", bench::kBenchUsage, identity::kVersionText.text};
    // Declared here because the callbacks capture it by reference: parse fills the object that run
    // later hands to Measure.
    bench::BenchOptions options;
    return hostkit::RunTool(
        tool, argc, argv,
        {.parse =
             [&options](std::span<const char* const> arguments, std::string& error) {
                 return bench::ParseBenchCommandLine(arguments, options, error);
             },
         .help = [] { return bench::BenchHelpText(hostkit::DefaultModuleDescription(26)); },
         .run = [&options] { return Measure(options); }});
}
