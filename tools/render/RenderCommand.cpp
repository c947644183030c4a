#include "tools/render/RenderCommand.h"

#include "tools/hostkit/DefaultModule.h"
#include "tools/hostkit/PendingFile.h"
#include "tools/render/AudioFileReader.h"
#include "tools/render/AudioFileWriter.h"
#include "tools/render/ModuleListing.h"
#include "tools/render/Renderer.h"
#include "tools/render/Summary.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace cindermill::render {

namespace {

constexpr const char* kHostName = "cindermill-render";
constexpr double kListingSampleRate = 48000.0;

int Failure(const std::string& message) {
    std::fprintf(stderr, "cindermill-render: error: %s\n", message.c_str());
    return kExitFailure;
}

void Warn(const std::string& message) {
    std::fprintf(stderr, "cindermill-render: warning: %s\n", message.c_str());
}

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code code;
    return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, code);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        error = "state file not found: " + path;
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the state file " + path;
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = "cannot read the state file " + path;
        return false;
    }
    if (bytes.empty()) {
        error = "the state file is empty: " + path;
        return false;
    }
    return true;
}

// The settings of the command line, resolved against the loaded effect, in the order they apply.
struct Settings {
    std::vector<hostkit::ResolvedChange> changes;
    std::vector<std::string> report;
};

bool ResolveSettings(const RenderOptions& options, const hostkit::PluginSession& session, Settings& settings,
                     std::string& error) {
    if (options.preset) {
        const auto& parameters = session.Parameters();
        const auto program =
            std::find_if(parameters.begin(), parameters.end(),
                         [](const hostkit::ParameterDescription& p) { return p.IsProgramChange(); });
        const std::vector<std::string> names = session.PresetNames();
        const int count = !names.empty() ? static_cast<int>(names.size())
                                         : (program != parameters.end() ? program->stepCount : 0);
        if (program == parameters.end() || count <= 0) {
            error = "the effect has no presets to recall";
            return false;
        }
        if (*options.preset >= count) {
            error = "there is no preset " + std::to_string(*options.preset) + " (the effect has " +
                    std::to_string(count) + ", numbered 0 to " + std::to_string(count - 1) + ")";
            return false;
        }
        // The effect takes the integer part of value x slots: aim at the middle of the slot.
        hostkit::ResolvedChange change;
        change.id = program->id;
        change.title = program->title;
        change.normalized = (*options.preset + 0.5) / count;
        change.valueText = std::to_string(*options.preset);
        if (*options.preset < static_cast<int>(names.size())) {
            change.valueText += " \"" + names[static_cast<std::size_t>(*options.preset)] + "\"";
        }
        settings.changes.push_back(change);
        settings.report.push_back("preset   " + change.valueText);
    }
    if (options.hostBypass) {
        const auto& parameters = session.Parameters();
        const auto bypass =
            std::find_if(parameters.begin(), parameters.end(),
                         [](const hostkit::ParameterDescription& p) { return p.IsHostBypass(); });
        if (bypass == parameters.end()) {
            error = "the effect offers no host bypass parameter";
            return false;
        }
        settings.changes.push_back({bypass->id, bypass->title, 1.0, "on"});
        settings.report.push_back("bypass   host bypass on");
    }
    for (const hostkit::ParameterAssignment& assignment : options.assignments) {
        hostkit::ResolvedChange change;
        if (!hostkit::ResolveAssignment(session, assignment, change, error)) {
            return false;
        }
        settings.report.push_back("set      " + change.title + " = " + change.valueText);
        settings.changes.push_back(std::move(change));
    }
    return true;
}

bool SaveStateFile(hostkit::PluginSession& session, const std::string& path, std::string& error) {
    std::vector<uint8_t> state;
    return session.SaveState(state, error) && hostkit::WriteFileAtomically(path, state, error);
}

} // namespace

int RunRender(const RenderOptions& options, const std::atomic<bool>* interrupted) {
    std::string error;
    const std::string modulePath = options.plugin.empty() ? hostkit::DefaultModulePath() : options.plugin;

    // The source first: a bad input is reported before the module is loaded.
    std::unique_ptr<hostkit::AudioSource> source;
    std::optional<AudioFileFormat> inputFormat;
    if (!options.input.empty()) {
        auto reader = std::make_unique<AudioFileReader>();
        if (!reader->Open(options.input, error)) {
            return Failure(error);
        }
        inputFormat = reader->Format();
        source = std::move(reader);
    } else if (options.generate) {
        source = std::make_unique<hostkit::SignalGenerator>(*options.generate);
    }
    AudioFileFormat outputFormat;
    if (source) {
        if (source->Channels() != 1 && source->Channels() != 2) {
            return Failure("unsupported channel count: " + source->Describe() + " has " +
                           std::to_string(source->Channels()) + " channels; mono and stereo are processed");
        }
        if (SameFile(options.output, options.input) || SameFile(options.saveInput, options.input)) {
            return Failure("the output would overwrite the input file " + options.input);
        }
        if (options.output == options.saveInput || SameFile(options.output, options.saveInput)) {
            return Failure("--output and --save-input name the same file");
        }
        std::string note;
        if (!ChooseOutputFormat(inputFormat, options.outputFormat, options.output, source->Channels(),
                                source->SampleRate(), outputFormat, error, note)) {
            return Failure(error);
        }
        if (!note.empty()) {
            Warn(note);
        }
    }
    std::vector<uint8_t> loadedState;
    if (!options.loadState.empty() && !ReadWholeFile(options.loadState, loadedState, error)) {
        return Failure(error);
    }

    hostkit::PluginSession session;
    if (!session.Load(modulePath, kHostName, error)) {
        return Failure(error);
    }
    // As a host restores a project: the state before the processing set-up, so that the effect's
    // reset after the set-up is the last word on its start-up (a state of its own restarts its fade-in).
    if (!loadedState.empty() && !session.LoadState(loadedState, error)) {
        return Failure("cannot load the state " + options.loadState + ": " + error);
    }
    hostkit::ProcessConfig config;
    config.sampleRate = source ? source->SampleRate() : kListingSampleRate;
    config.channels = source ? source->Channels() : 2;
    config.maxBlockSize = options.blockSize;
    config.sampleSize = options.sampleSize;
    config.processMode = vst3::kOffline;
    if (!session.Configure(config, error)) {
        return Failure(error);
    }
    Settings settings;
    if (!ResolveSettings(options, session, settings, error)) {
        return Failure(error);
    }
    if (!loadedState.empty()) {
        settings.report.insert(settings.report.begin(), "state    " + options.loadState);
    }
    for (const hostkit::ResolvedChange& change : settings.changes) {
        if (!session.QueueChange(change.id, change.normalized)) {
            return Failure("too many parameter changes");
        }
    }
    if (!session.ApplyQueuedChanges(error)) {
        return Failure(error);
    }

    if (options.list) {
        std::fputs(ModuleListing(session, modulePath).c_str(), stdout);
    }
    if (!source) {
        if (!options.saveState.empty() && !SaveStateFile(session, options.saveState, error)) {
            return Failure(error);
        }
        if (!options.quiet && !options.saveState.empty()) {
            std::printf("state    saved to %s\n", options.saveState.c_str());
        }
        return kExitSuccess;
    }

    AudioFileWriter output;
    AudioFileWriter inputCopy;
    if (!output.Open(options.output, outputFormat, source->Channels(), source->SampleRate(), error)) {
        return Failure(error);
    }
    if (!options.saveInput.empty() &&
        !inputCopy.Open(options.saveInput, outputFormat, source->Channels(), source->SampleRate(), error)) {
        return Failure(error);
    }
    RenderResult result;
    {
        ProgressBar progress(source->Frames() + session.LatencySamples(), options.progress && !options.quiet);
        RenderTargets targets;
        targets.output = &output;
        targets.inputCopy = options.saveInput.empty() ? nullptr : &inputCopy;
        targets.progress = &progress;
        targets.interrupted = interrupted;
        if (!Render(*source, session, targets, result, error)) {
            progress.Finish();
            return Failure(error);
        }
    }
    std::vector<uint8_t> state;
    if (!options.saveState.empty() && !session.SaveState(state, error)) {
        return Failure(error);
    }
    if (!options.saveInput.empty() && !inputCopy.Commit(error)) {
        return Failure(error);
    }
    if (!output.Commit(error)) {
        return Failure(error);
    }
    if (!options.saveState.empty() && !hostkit::WriteFileAtomically(options.saveState, state, error)) {
        return Failure(error);
    }

    if (!IsFloatEncoding(outputFormat.encoding) && result.output.Peak() > 1.0) {
        Warn("the output peaks at +" + DecibelText(result.output.Peak()) + " dBFS and was clipped in the " +
             EncodingName(outputFormat.encoding) + " file");
    }
    if (!options.quiet) {
        std::printf("module   %s\n", session.LibraryPath().c_str());
        std::printf("input    %s\n", source->Describe().c_str());
        for (const std::string& line : settings.report) {
            std::printf("%s\n", line.c_str());
        }
        std::printf("output   %s (%s)\n", options.output.c_str(), Describe(outputFormat).c_str());
        if (!options.saveInput.empty()) {
            std::printf("input    copy saved to %s\n", options.saveInput.c_str());
        }
        if (!options.saveState.empty()) {
            std::printf("state    saved to %s\n", options.saveState.c_str());
        }
        std::fputs(SummaryText(result, source->SampleRate(), source->Channels()).c_str(), stdout);
    }
    return kExitSuccess;
}

} // namespace cindermill::render
