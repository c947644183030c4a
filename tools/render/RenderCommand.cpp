/*
 * Turns the parsed options of one render command into finished files and an exit status. RunRender
 * hands a batch to RunBatch and a single job to RenderFile, which does the work from start to end.
 * The source comes first because its rate and channel count shape the output files and the
 * effect's set-up; then the module is loaded, given its state, configured and sent its parameter
 * changes, and only then is audio rendered. The helpers above RenderFile resolve settings, find
 * presets and word messages. A FileContext redirects messages, progress, preloaded state and
 * results when the file is one of a batch.
 */
#include "tools/render/RenderCommand.h"

#include "effect/CindermillIdentity.h"
#include "tools/hostkit/DefaultModule.h"
#include "tools/hostkit/OptionParser.h"
#include "tools/hostkit/PendingFile.h"
#include "tools/hostkit/PresetFolders.h"
#include "tools/hostkit/SmallFile.h"
#include "tools/hostkit/StateVersion.h"
#include "tools/hostkit/VstPresetFile.h"
#include "tools/render/AudioFileReader.h"
#include "tools/render/AudioFileWriter.h"
#include "tools/render/ModuleListing.h"
#include "tools/render/RenderBatch.h"
#include "tools/render/RenderFiles.h"
#include "tools/render/Renderer.h"
#include "tools/render/Summary.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <sndfile.h>
#include <unistd.h>

namespace cindermill::render {

namespace {

// Passed to the module when it is loaded. Failure and Warn spell the same text out in their
// prefixes, so a change here does not reach the messages.
constexpr const char* kHostName = "cindermill-render";
// Used when there is no source to take a rate from, because the effect must be configured even for
// a listing or for saving a state.
constexpr double kListingSampleRate = 48000.0;

// Callers put the line break into the text themselves, since fputs adds none.
void Say(const FileContext& context, std::FILE* stream, const std::string& text) {
    if (context.console != nullptr) {
        context.console->Print(stream, text);
    } else {
        std::fputs(text.c_str(), stream);
    }
}

// Example: with the label "a.wav", "too many parameter changes" becomes "a.wav: too many parameter
// changes", while "a.wav is truncated" stays as it is. An empty label adds nothing.
std::string Labelled(const FileContext& context, const std::string& message) {
    // Most messages name the file already.
    return context.label.empty() || message.find(context.label) != std::string::npos
               ? message
               : context.label + ": " + message;
}

// Returns the failing exit status so that callers can print and leave in one statement. RenderFile
// sends each of its failures through here.
int Failure(const FileContext& context, const std::string& message) {
    Say(context, stderr, "cindermill-render: error: " + Labelled(context, message) + "\n");
    return kExitFailure;
}

void Warn(const FileContext& context, const std::string& message) {
    Say(context, stderr, "cindermill-render: warning: " + Labelled(context, message) + "\n");
}

// The settings of the command line, resolved against the loaded effect, in the order they apply.
struct Settings {
    // RenderFile queues these in vector order, so a later entry for the same parameter follows an
    // earlier one.
    std::vector<hostkit::ResolvedChange> changes;
    // One finished line per setting, without a line break. RenderFile puts the lines for a loaded
    // state and a named preset in front, and prints them all in the summary of a single file.
    std::vector<std::string> report;
};

// Preset first, then bypass, then the single assignments, so that an assignment can adjust what
// the preset has chosen. On failure error holds the reason and settings may be partly filled; the
// caller must not use them then.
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
        // Past this check program can be dereferenced and count is at least 1, which the division
        // below relies on.
        if (program == parameters.end() || count <= 0) {
            error = "the effect has no presets to recall";
            return false;
        }
        // The upper limit can be tested only here, because the number of presets is known only
        // from the loaded effect.
        if (*options.preset >= count) {
            error = "there is no preset " + std::to_string(*options.preset) + " (the effect has " +
                    std::to_string(count) + ", numbered 0 to " + std::to_string(count - 1) + ")";
            return false;
        }
        // The effect takes the integer part of value x slots: aim at the middle of the slot.
        hostkit::ResolvedChange change;
        change.id = program->id;
        change.title = program->title;
        // Example: preset 3 of 8 gives 3.5 / 8 = 0.4375, and 0.4375 x 8 = 3.5, whose integer part
        // is 3. Aiming at the slot's edge, 3 / count, could round to just below 3 for some counts
        // and recall preset 2. The last preset, 7, gives 0.9375 and so stays below 1.
        change.normalized = (*options.preset + 0.5) / count;
        change.valueText = std::to_string(*options.preset);
        // When the effect gives no names, count came from the parameter itself and the report
        // shows the number alone.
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
        // Parameter values are normalized to 0 to 1, so 1.0 is the switch turned on.
        settings.changes.push_back({bypass->id, bypass->title, 1.0, "on"});
        settings.report.push_back("bypass   host bypass on");
    }
    for (const hostkit::ParameterAssignment& assignment : options.assignments) {
        hostkit::ResolvedChange change;
        if (!hostkit::ResolveAssignment(session, assignment, change, error)) {
            return false;
        }
        // Built before the move below, which may leave the strings of change empty.
        settings.report.push_back("set      " + change.title + " = " + change.valueText);
        settings.changes.push_back(std::move(change));
    }
    return true;
}

// 64-bit samples for inputs whose samples 32-bit floats cannot hold exactly (32-bit PCM, 64-bit
// float), so that the host bypass is lossless; 32-bit samples otherwise.
hostkit::SampleSize DefaultSampleSize(const std::optional<AudioFileFormat>& input) {
    // A 32-bit float has 24 significant bits, so 24-bit PCM fits exactly, but a 32-bit sample such
    // as 16777217 would become 16777216. A generated signal or a run without a source has no input
    // format and gets 32-bit samples. This is only the default: a size given in the options wins.
    if (input && (input->encoding == SF_FORMAT_PCM_32 || input->encoding == SF_FORMAT_DOUBLE)) {
        return hostkit::SampleSize::k64;
    }
    return hostkit::SampleSize::k32;
}

// The preset files of the loaded effect, where hosts look for them, and a presets folder beside the
// module (a build's own factory presets).
std::vector<hostkit::PresetFile> EffectPresetFiles(const hostkit::PluginSession& session,
                                                   const std::string& modulePath) {
    namespace fs = std::filesystem;
    fs::path module(modulePath);
    // A path with a trailing slash, such as "build/Effect.vst3/", has no file name, and its parent
    // is "build/Effect.vst3". Without this step the presets folder would be looked for inside the
    // module bundle instead of beside it.
    if (!module.has_filename()) {
        module = module.parent_path();
    }
    return hostkit::ListPresetFiles(hostkit::PresetFolders(session.EffectClass().vendor,
                                                           session.EffectClass().name,
                                                           (module.parent_path() / "presets").string()));
}

// Reads the preset file NAME of the effect into its component state.
bool ReadNamedPreset(const RenderOptions& options, const hostkit::PluginSession& session,
                     const std::vector<hostkit::PresetFile>& files, std::vector<uint8_t>& state,
                     std::string& where, std::string& error) {
    // The result points into files, so the list must outlive its use here.
    const hostkit::PresetFile* file = hostkit::FindPresetFile(files, options.presetName);
    if (file == nullptr) {
        std::vector<std::string> names;
        for (const hostkit::PresetFile& found : files) {
            names.push_back(found.name);
        }
        if (names.empty()) {
            error = "there is no preset \"" + options.presetName + "\": no preset files of " +
                    session.EffectClass().name + " were found (--list shows where they are looked for)";
        } else {
            error = "there is no preset \"" + options.presetName + "\"" +
                    hostkit::DidYouMean(options.presetName, names, true) + " (--list shows the " +
                    std::to_string(names.size()) + " preset files)";
        }
        return false;
    }
    std::vector<uint8_t> bytes;
    if (!hostkit::ReadSmallFile(file->path, false, "the preset file", "preset file", bytes, error)) {
        return false;
    }
    hostkit::VstPreset preset;
    if (!hostkit::ReadVstPreset(bytes, session.EffectClass().classId, 0, preset, error)) {
        // The reader's reason is kept and the path put in front of it, as the name typed by the
        // user does not tell which file was found.
        error = "cannot load the preset " + file->path + ": " + error;
        return false;
    }
    // The state is only handed back here. RenderFile loads it into the session later, after any
    // state file, and uses where in its messages.
    state = std::move(preset.componentState);
    where = file->path;
    return true;
}

// What a refused state says of its version, for a state of this effect, whose states begin with their
// version code (major * 10000 + minor * 100 + third); empty for another effect's.
std::string StateVersionNote(const hostkit::PluginSession& session, std::span<const uint8_t> state) {
    // The text returned starts with a semicolon because the caller appends it to the error of a
    // refused state.
    const std::optional<int32_t> read = hostkit::StateVersionCode(state);
    if (session.EffectClass().classId != hostkit::ClassIdText(identity::kClassIdWords) || !read) {
        return {};
    }
    const int32_t code = *read;
    const std::string own = identity::kVersionText.text;
    // With the effect's own version code the version cannot explain the refusal, so nothing is
    // added.
    if (code == identity::kVersionCode) {
        return {};
    }
    // The bounds are versions 1.0.0 (10000) and 99.99.99 (999999). Example: 10203 is 1 x 10000 + 2
    // x 100 + 3, version 1.2.3. A number outside them is reported as no version code at all,
    // rather than as an odd version.
    if (code < 10000 || code > 999999) {
        return "; it does not begin with a version code of " + std::string(identity::kProductName) +
               " (this effect is version " + own + ")";
    }
    return "; it is a state of version " + hostkit::VersionCodeText(code) + ", which this effect (version " +
           own + ") does not read";
}

// A preset's name: its file's name without the extension.
std::string PresetNameOf(const std::string& path) {
    // Only the last extension goes: "out/Warm.vstpreset" gives "Warm" and "a.b.vstpreset" gives
    // "a.b". Standard output has no file name, so the preset gets an empty one.
    return path == "-" ? std::string() : std::filesystem::path(path).stem().string();
}

} // namespace

int RunRender(const RenderOptions& options) {
    if (IsBatch(options)) {
        return RunBatch(options);
    }
    return RenderFile(options, {});
}

int RenderFile(const RenderOptions& options, const FileContext& context) {
    std::string error;
    const std::string modulePath = options.plugin.empty() ? hostkit::DefaultModulePath() : options.plugin;

    // The source first: a bad input is reported before the module is loaded.
    std::unique_ptr<hostkit::AudioSource> source;
    std::optional<AudioFileFormat> inputFormat;
    // A borrowed pointer to the reader that source will own, kept to ask about truncation after
    // rendering. It stays null for a generated signal or no source.
    const AudioFileReader* fileReader = nullptr;
    // Remembers that truncation was found on opening, so that the check after rendering does not
    // warn a second time.
    bool truncationKnown = false;
    if (!options.input.empty()) {
        auto reader = std::make_unique<AudioFileReader>();
        fileReader = reader.get();
        if (!reader->Open(options.input, options.allowTruncated, error, context.regularFilesOnly)) {
            return Failure(context, error);
        }
        truncationKnown = reader->Truncated();
        if (reader->Truncated()) {
            const std::string what = options.input + " is truncated: it holds " +
                                     std::to_string(reader->Frames()) + " frames, but its header claims " +
                                     std::to_string(reader->ClaimedFrames());
            if (!options.allowTruncated) {
                return Failure(context, what + " (--allow-truncated renders the frames it holds)");
            }
            Warn(context, what + "; rendering the " + std::to_string(reader->Frames()) + " frames");
        }
        // Read before the move, which leaves reader null.
        inputFormat = reader->Format();
        source = std::move(reader);
    } else if (options.generate) {
        source = std::make_unique<hostkit::SignalGenerator>(*options.generate);
    }
    // source is still null when there is neither an input nor a signal to generate; such a run can
    // only list the effect or save a state or preset.
    if (source && source->Channels() != 1 && source->Channels() != 2) {
        return Failure(context, "unsupported channel count: " + source->Describe() + " has " +
                                    std::to_string(source->Channels()) +
                                    " channels; mono and stereo are processed");
    }

    // No file is written over a file the command reads, nor over another file it writes.
    if (!CheckWrittenPaths(options, modulePath, error)) {
        return Failure(context, error);
    }

    // Filled only when there is a source. Later uses stand either behind a check of source or
    // after the early return for runs without one.
    AudioFileFormat outputFormat;
    if (source) {
        std::string note;
        if (!ChooseOutputFormat(inputFormat, options.outputFormat, options.output, source->Channels(),
                                source->SampleRate(), outputFormat, error, note)) {
            return Failure(context, error);
        }
        if (!note.empty()) {
            Warn(context, note);
        }
        // The input copy is written in the output's format; its name must not say otherwise.
        if (!options.saveInput.empty() && HasExtension(options.saveInput) &&
            ContainerFromPath(options.saveInput) !=
                ContainerFromName(ContainerExtension(outputFormat.container))) {
            // Example: a copy named dry.flac beside a WAV output ends here. A name without an
            // extension passes, since it claims no format.
            return Failure(context, "--save-input " + options.saveInput +
                                        " is written in the output's format (" +
                                        ContainerName(outputFormat.container) + "); give it a ." +
                                        ContainerExtension(outputFormat.container) + " name");
        }
    }
    // A state supplied by the context takes the place of the state file, which is then not read.
    // It is copied, so unwrapping a preset below leaves the context's bytes untouched.
    std::vector<uint8_t> loadedState;
    if (context.state != nullptr) {
        loadedState = *context.state;
    } else if (!options.loadState.empty() && !ReadStateFile(options.loadState, loadedState, error)) {
        return Failure(context, error);
    }

    // Audio is binary; a terminal would show it as noise and might take it for commands.
    for (const std::string* target :
         {&options.output, &options.saveInput, &options.saveState, &options.savePreset}) {
        if (*target == "-" && isatty(STDOUT_FILENO) == 1) {
            return Failure(
                context, "standard output is a terminal; redirect it to a file or a program to write there");
        }
    }
    // Every target is opened before any work, so that a missing folder or a target that cannot be
    // written fails at once; nothing is committed until everything succeeded.
    AudioFileWriter output;
    AudioFileWriter inputCopy;
    // Declared at function level, like the writers, because the commit at the end takes pointers
    // to these objects.
    hostkit::PendingFile stateFile;
    if (source) {
        if (!output.Open(options.output, outputFormat, source->Channels(), source->SampleRate(),
                         source->Frames(), error, context.regularFilesOnly)) {
            return Failure(context, error);
        }
        if (!options.saveInput.empty() && !inputCopy.Open(options.saveInput, outputFormat, source->Channels(),
                                                          source->SampleRate(), source->Frames(), error)) {
            return Failure(context, error);
        }
    }
    if (!options.saveState.empty() && !stateFile.Create(options.saveState, error)) {
        return Failure(context, error);
    }
    hostkit::PendingFile presetFile;
    if (!options.savePreset.empty() && !presetFile.Create(options.savePreset, error)) {
        return Failure(context, error);
    }
    // The listing and the summary go where the audio does not.
    const bool audioOnStdout = options.output == "-" || options.saveInput == "-" ||
                               options.saveState == "-" || options.savePreset == "-";
    // Saved states and presets count as well as audio: a single line of report text among their
    // bytes would spoil the data a following program reads.
    FILE* report = audioOnStdout ? stderr : stdout;

    hostkit::PluginSession session;
    if (!session.Load(modulePath, kHostName, error)) {
        return Failure(context, error);
    }
    // A preset file of this effect holds the state as its component chunk.
    if (hostkit::LooksLikeVstPreset(loadedState)) {
        hostkit::VstPreset preset;
        if (!hostkit::ReadVstPreset(loadedState, session.EffectClass().classId, 0, preset, error)) {
            return Failure(context, "cannot load the preset " + options.loadState + ": " + error);
        }
        // From here on loadedState is the bare component state, whether it came as a raw state or
        // inside a preset file. LoadState and StateVersionNote both get it in that form.
        loadedState = std::move(preset.componentState);
    }
    std::vector<hostkit::PresetFile> presetFiles;
    // The folders are searched only for a listing or a preset asked for by name; other runs are
    // spared the search.
    if (options.list || !options.presetName.empty()) {
        presetFiles = EffectPresetFiles(session, modulePath);
    }
    std::vector<uint8_t> namedPreset;
    std::string namedPresetPath;
    if (!options.presetName.empty() &&
        !ReadNamedPreset(options, session, presetFiles, namedPreset, namedPresetPath, error)) {
        return Failure(context, error);
    }
    // As a host restores a project: the state before the processing set-up.
    if (!loadedState.empty() && !session.LoadState(loadedState, error)) {
        return Failure(context, "cannot load the state " + options.loadState + ": " + error +
                                    StateVersionNote(session, loadedState));
    }
    // Loaded second, so that a named preset is applied over a loaded state when both are given.
    if (!namedPreset.empty() && !session.LoadState(namedPreset, error)) {
        return Failure(context, "cannot load the preset " + namedPresetPath + ": " + error +
                                    StateVersionNote(session, namedPreset));
    }
    hostkit::ProcessConfig config;
    // The output was opened with the source's rate and channel count, and nothing here converts
    // between rates, so the effect must be configured with the same values.
    config.sampleRate = source ? source->SampleRate() : kListingSampleRate;
    config.channels = source ? source->Channels() : 2;
    config.maxBlockSize = options.blockSize;
    config.sampleSize = options.sampleSize.value_or(DefaultSampleSize(inputFormat));
    // Offline mode tells the effect that it is not bound to real time.
    config.processMode = vst3::kOffline;
    if (!session.Configure(config, error)) {
        return Failure(context, error);
    }
    Settings settings;
    if (!ResolveSettings(options, session, settings, error)) {
        return Failure(context, error);
    }
    // Both inserts go to the front and the state's runs last, so the report reads state, named
    // preset, then the resolved settings, which is the order they were applied in.
    if (!namedPreset.empty()) {
        settings.report.insert(settings.report.begin(),
                               "preset   " + options.presetName + " (" + namedPresetPath + ")");
    }
    if (!loadedState.empty()) {
        settings.report.insert(settings.report.begin(), "state    " + options.loadState);
    }
    for (const hostkit::ResolvedChange& change : settings.changes) {
        if (!session.QueueChange(change.id, change.normalized)) {
            return Failure(context, "too many parameter changes");
        }
    }
    // The changes take effect here and not with the first audio block, so that the listing, the
    // latency read below and a state saved without any rendering reflect them.
    if (!session.ApplyQueuedChanges(error)) {
        return Failure(context, error);
    }

    if (options.list) {
        // Printed even when quiet is set, because the user asked for it, and before anything is
        // committed, so it can appear in a run that fails later.
        std::fputs(ModuleListing(session, modulePath, presetFiles).c_str(), report);
    }
    RenderResult result;
    if (source) {
        // The total is more than the source's length: the effect's latency delays the output, so
        // that many extra frames are needed to bring out the end. Example: 48000 frames with a
        // latency of 512 count as 48512, plus the start-up frames. The bar is off when a batch
        // supplies a shared progress.
        ProgressBar progress(StartupFrames(source->SampleRate(), session.LatencySamples()) +
                                 source->Frames() + session.LatencySamples(),
                             options.progress && !options.quiet && context.progress == nullptr);
        RenderTargets targets;
        targets.output = &output;
        // Null tells the renderer that no copy of the input is wanted, as inputCopy was never
        // opened then.
        targets.inputCopy = options.saveInput.empty() ? nullptr : &inputCopy;
        targets.progress = &progress;
        targets.sharedProgress = context.progress;
        targets.stop = context.stop;
        if (!Render(*source, session, targets, result, error)) {
            // The bar is ended first, so that the error is printed after it.
            progress.Finish();
            return Failure(context, error);
        }
    }
    if (!options.saveState.empty() || !options.savePreset.empty()) {
        std::vector<uint8_t> state;
        // Taken once and after rendering, so the state file and the preset file carry the same
        // state, the one the effect ended with.
        if (!session.SaveState(state, error)) {
            return Failure(context, error);
        }
        if (!options.saveState.empty() && !stateFile.WriteAll(state, error)) {
            return Failure(context, error);
        }
        if (!options.savePreset.empty()) {
            const hostkit::ClassDescription& effect = session.EffectClass();
            // The class id goes into the preset so that a later load can match it to the effect.
            const std::vector<uint8_t> preset = hostkit::MakeVstPreset(
                effect.classId, state, {effect.name, effect.subCategories, PresetNameOf(options.savePreset)});
            if (!presetFile.WriteAll(preset, error)) {
                return Failure(context, error);
            }
        }
    }
    // A truncated file read as it comes (FLAC) shows it only at its end.
    if (fileReader != nullptr && fileReader->Truncated() && !truncationKnown) {
        Warn(context, options.input + " is truncated: it ended after " +
                          std::to_string(fileReader->Frames()) + " of the " +
                          std::to_string(fileReader->ClaimedFrames()) +
                          " frames its header claims; the output ends there too");
    }
    // Everything succeeded: the files are finished, then committed together.
    std::vector<hostkit::PendingFile*> files;
    if (source) {
        // Both writers must be finished before their files are committed, and a failure here still
        // leaves nothing committed.
        if (!output.Finish(error) || (!options.saveInput.empty() && !inputCopy.Finish(error))) {
            return Failure(context, error);
        }
        // Only targets that were really opened join the list; the pointers are borrowed from the
        // locals above.
        files.push_back(&output.File());
        if (!options.saveInput.empty()) {
            files.push_back(&inputCopy.File());
        }
    }
    if (!options.saveState.empty()) {
        files.push_back(&stateFile);
    }
    if (!options.savePreset.empty()) {
        files.push_back(&presetFile);
    }
    // The last step that can fail. What follows only reports, and each path from here returns
    // success.
    if (!hostkit::CommitTogether(files, error, context.committed)) {
        return Failure(context, error);
    }

    // There is no audio result to describe, and the code below uses source without checking it, so
    // these runs must leave here.
    if (!source) {
        if (!options.quiet && !options.saveState.empty()) {
            std::fprintf(report, "state    saved to %s\n", options.saveState.c_str());
        }
        if (!options.quiet && !options.savePreset.empty()) {
            std::fprintf(report, "preset   saved to %s\n", options.savePreset.c_str());
        }
        return kExitSuccess;
    }
    // A peak of 1.0 is full scale, 0 dBFS, and does not warn; 1.25 is about 1.9 dB over and does.
    // Float files hold values above 1.0 unchanged, so they are left out. The warning does not
    // alter the exit status.
    if (!IsFloatEncoding(outputFormat.encoding) && result.output.Peak() > 1.0) {
        Warn(context, "the output peaks at +" + DecibelText(result.output.Peak()) +
                          " dBFS and was clipped in the " + EncodingName(outputFormat.encoding) + " file");
    }
    // Handed over before the quiet check, so a batch gets its figures even when no line is
    // printed.
    if (context.result != nullptr) {
        *context.result = result;
    }
    if (!context.label.empty()) {
        // A file of a batch: one line, the batch's summary follows at the end.
        if (!options.quiet) {
            // Holds only the numbers, so its fixed size is enough; the paths, of any length, are
            // joined as strings below. Example: 96000 frames at 48000 Hz print as 2.000 s.
            char line[256];
            std::snprintf(line, sizeof(line), " (%.3f s, output peak %s dBFS)\n",
                          static_cast<double>(result.frames) / source->SampleRate(),
                          DecibelText(result.output.Peak()).c_str());
            // Passed as one complete line in one call, since several workers may be reporting at
            // once.
            Say(context, report, "rendered " + options.input + " -> " + options.output + line);
        }
        return kExitSuccess;
    }
    // Reached only without a label, that is for a file rendered alone, so the lines are written
    // straight to the stream and not through Say.
    if (!options.quiet) {
        std::fprintf(report, "module   %s\n", session.LibraryPath().c_str());
        std::fprintf(report, "input    %s\n", source->Describe().c_str());
        std::fprintf(report, "process  %s samples, blocks of %d frames\n",
                     config.sampleSize == hostkit::SampleSize::k64 ? "64-bit" : "32-bit",
                     config.maxBlockSize);
        for (const std::string& line : settings.report) {
            std::fprintf(report, "%s\n", line.c_str());
        }
        std::fprintf(report, "output   %s (%s)\n", options.output.c_str(), Describe(outputFormat).c_str());
        if (!options.saveInput.empty()) {
            std::fprintf(report, "input    copy saved to %s\n", options.saveInput.c_str());
        }
        if (!options.saveState.empty()) {
            std::fprintf(report, "state    saved to %s\n", options.saveState.c_str());
        }
        if (!options.savePreset.empty()) {
            std::fprintf(report, "preset   saved to %s\n", options.savePreset.c_str());
        }
        std::fputs(SummaryText(result, source->SampleRate(), source->Channels()).c_str(), report);
    }
    return kExitSuccess;
}

} // namespace cindermill::render
