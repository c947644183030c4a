/*
 * Turns the argument list into RenderOptions in two stages. The shared parser splits the line by
 * the option table and calls back for each option, where its value is converted, checked on its
 * own and stored; generator settings are set aside meanwhile. Once the whole line is read, Finish
 * checks how the options combine and fills in the generated signal. The first problem ends the
 * work with a message in the caller's error string. The help text is kept here too and has to be
 * changed along with the options.
 */
#include "tools/render/CommandLine.h"

#include "tools/hostkit/NumberText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace cindermill::render {

namespace {

// The help text spells out this limit and the one for workers as plain numbers, so a change here
// needs the same change there.
constexpr int kMaxBlockSize = 65536;
// Far more than the processor cores of any machine this runs on; each worker holds one effect.
constexpr int kMaxJobs = 256;

// Every option of the tool, for the shared parser; the handler below is given the long name.
constexpr hostkit::OptionSpec kOptions[] = {
    {'l', "list", false},
    {'p', "plugin", true},
    {'i', "input", true},
    {'o', "output", true},
    {0, "save-input", true},
    {0, "format", true},
    {0, "encoding", true},
    {'b', "block-size", true},
    {0, "precision", true},
    {0, "host-bypass", false},
    {0, "allow-truncated", false},
    {'s', "set", true},
    {0, "preset", true},
    {0, "load-state", true},
    {0, "save-state", true},
    {0, "save-preset", true},
    {'j', "jobs", true},
    {0, "fail-fast", false},
    {0, "no-progress", false},
    {'q', "quiet", false},
    {'g', "generate", true},
    {0, "length", true},
    {0, "frames", true},
    {0, "rate", true},
    {0, "channels", true},
    {0, "level", true},
    {0, "frequency", true},
    {0, "sweep-from", true},
    {0, "sweep-to", true},
    {0, "impulse-at", true},
    {0, "seed", true},
};

// "; did you mean X?" for the nearest of the choices, or nothing.
std::string Nearest(std::string_view text, std::initializer_list<const char*> choices) {
    // The words are copied because NearestWord takes a vector of strings. An empty result means no
    // suggestion, and the message then ends without one.
    const std::vector<std::string> words(choices.begin(), choices.end());
    const std::string nearest = hostkit::NearestWord(text, words);
    return nearest.empty() ? std::string() : "; did you mean " + nearest + "?";
}

// Generator settings are collected first and checked once the whole line is read.
struct GeneratorSettings {
    // Unset means that --generate was not given; Finish decides by this whether the other settings
    // are allowed.
    std::optional<hostkit::SignalKind> kind;
    // Length and frame count are optional so that Finish can tell a value that was given from a
    // default, and refuse a line that has both.
    std::optional<double> seconds;
    std::optional<int64_t> frames;
    std::optional<double> impulseFrame;
    // Options write their values straight into this; the kind and the frame count are filled in by
    // Finish.
    hostkit::SignalSettings settings;
    std::vector<std::string> used; // generator options seen, for the message when --generate is missing
};

// Works on one command line and is used once. It holds references to the caller's options and
// error string, so both must outlive it, and options may be partly filled when parsing fails.
class Parser {
public:
    Parser(std::span<const char* const> arguments, RenderOptions& options, std::string& error)
        : mArguments(arguments), mOptions(options), mError(error) {}

    hostkit::ParseOutcome Run() {
        std::vector<std::string> operands;
        // The shared parser calls the lambda once per option as it goes along the line. Any
        // outcome other than kRun is passed on as it is, without the checks of Finish.
        const hostkit::ParseOutcome outcome = hostkit::ParseOptions(
            mArguments, kOptions,
            [this](const hostkit::OptionUse& use, std::string&) {
                // The spelling the user typed is kept for messages, while the branches below
                // compare the long name. So -b and --block-size reach the same code, and the
                // message still names what was typed.
                mName = use.spelled;
                mValue = use.value;
                // use.index is a position in kOptions. Problems are reported through Fail into
                // mError, so the callback's own error parameter stays unnamed.
                return Option("--" + std::string(kOptions[use.index].longName));
            },
            operands, mError);
        if (outcome != hostkit::ParseOutcome::kRun) {
            return outcome;
        }
        // Operands come after the --input values, whatever their order on the line: "a.wav -i
        // b.wav" gives b.wav, then a.wav, and b.wav becomes the first input.
        mOptions.inputs.insert(mOptions.inputs.end(), operands.begin(), operands.end());
        return Finish() ? hostkit::ParseOutcome::kRun : hostkit::ParseOutcome::kBadSyntax;
    }

private:
    // Returns false so that a check can report and leave in one statement: return Fail(...).
    bool Fail(std::string message) {
        mError = std::move(message);
        return false;
    }

    // The option's value, which the shared parser has taken (never empty).
    bool Value(std::string& value) {
        value = mValue;
        return true;
    }

    // The type of the target picks the conversion, and what completes the sentence of the message,
    // as in: --block-size needs a whole number of frames, not "x". Ranges are the caller's to
    // check.
    template <class T>
    bool Number(T& number, const char* what) {
        std::string text;
        if (!Value(text)) {
            return false;
        }
        if (!hostkit::ParseNumberText(text, number)) {
            return Fail(mName + " needs " + what + ", not \"" + text + "\"");
        }
        return true;
    }

    // Notes the option as used before reading its value, so that Finish can name it if --generate
    // is missing. The integer settings do the same by hand in their own branches.
    bool GeneratorNumber(double& number) {
        mGenerator.used.push_back(mName);
        return Number(number, "a number");
    }

    // Stores one option; false stops the parsing. A repeated option overwrites its earlier value,
    // except --input and --set, which add to a list. An entry added to kOptions needs a branch
    // here or in GeneratorOption, or it is reported as unknown.
    bool Option(std::string_view name) {
        RenderOptions& o = mOptions;
        if (name == "--list") {
            o.list = true;
            return true;
        }
        if (name == "--plugin") {
            return Value(o.plugin);
        }
        if (name == "--input") {
            std::string input;
            if (!Value(input)) {
                return false;
            }
            o.inputs.push_back(std::move(input));
            return true;
        }
        if (name == "--output") {
            return Value(o.output);
        }
        if (name == "--save-input") {
            return Value(o.saveInput);
        }
        if (name == "--format") {
            std::string text;
            if (!Value(text)) {
                return false;
            }
            // The lookup result is stored first and tested after, so an unknown name leaves the
            // request empty and fails. Whether the container suits the output's name, channels and
            // rate is for ChooseOutputFormat.
            o.outputFormat.container = ContainerFromName(text);
            return o.outputFormat.container ? true
                                            : Fail("unknown --format \"" + text + "\" (wav, flac or aiff)" +
                                                   Nearest(text, {"wav", "flac", "aiff"}));
        }
        if (name == "--encoding") {
            std::string text;
            if (!Value(text)) {
                return false;
            }
            // Only the name is checked here. The container may be given later on the line or
            // follow from the output's extension, so the pair cannot be judged yet.
            o.outputFormat.encoding = EncodingFromName(text);
            return o.outputFormat.encoding
                       ? true
                       : Fail("unknown --encoding \"" + text + "\" (pcm16, pcm24, pcm32, float or double)" +
                              Nearest(text, {"pcm16", "pcm24", "pcm32", "float", "double"}));
        }
        if (name == "--block-size") {
            if (!Number(o.blockSize, "a whole number of frames")) {
                return false;
            }
            // Number has already written the value into the options, so the range is tested on the
            // stored one: 1 and 65536 pass, 0 and 65537 fail.
            if (o.blockSize < 1 || o.blockSize > kMaxBlockSize) {
                return Fail("--block-size must be between 1 and " + std::to_string(kMaxBlockSize));
            }
            return true;
        }
        if (name == "--precision") {
            int bits = 0;
            if (!Number(bits, "32 or 64")) {
                return false;
            }
            // The number is read as a bit count and then mapped to the enum, so 16 is a valid
            // number but still refused.
            if (bits != 32 && bits != 64) {
                return Fail("--precision must be 32 or 64");
            }
            o.sampleSize = bits == 64 ? hostkit::SampleSize::k64 : hostkit::SampleSize::k32;
            return true;
        }
        if (name == "--host-bypass") {
            o.hostBypass = true;
            return true;
        }
        if (name == "--allow-truncated") {
            o.allowTruncated = true;
            return true;
        }
        if (name == "--set") {
            std::string text;
            if (!Value(text)) {
                return false;
            }
            // Only the NAME=VALUE shape is checked, as no module is at hand to tell its
            // parameters. Assignments are kept in the order given, repeated names included,
            // because they are applied in that order.
            hostkit::ParameterAssignment assignment;
            if (!hostkit::ParseAssignment(text, assignment)) {
                return Fail("--set needs NAME=VALUE, not \"" + text + "\"");
            }
            o.assignments.push_back(std::move(assignment));
            return true;
        }
        if (name == "--preset") {
            // A number is a program slot; anything else names a preset file of the effect.
            int preset = 0;
            // The value is parsed directly and not through Number, since text that is no number is
            // not an error here. "3" selects slot 3 and "Warm" a preset file; a file whose name is
            // a plain whole number is therefore taken for a slot.
            if (!hostkit::ParseNumberText(mValue, preset)) {
                o.presetName = mValue;
                return true;
            }
            if (preset < 0) {
                return Fail("--preset must not be negative");
            }
            o.preset = preset;
            return true;
        }
        if (name == "--load-state") {
            return Value(o.loadState);
        }
        if (name == "--save-state") {
            return Value(o.saveState);
        }
        if (name == "--save-preset") {
            return Value(o.savePreset);
        }
        if (name == "--jobs") {
            if (!Number(o.jobs, "a number of workers")) {
                return false;
            }
            // An explicit 0 is refused; leaving the option out is the way to get the default
            // number of workers.
            if (o.jobs < 1 || o.jobs > kMaxJobs) {
                return Fail("--jobs must be between 1 and " + std::to_string(kMaxJobs));
            }
            return true;
        }
        if (name == "--fail-fast") {
            o.failFast = true;
            return true;
        }
        if (name == "--no-progress") {
            // The option is negative but the field is positive, so this clears it.
            o.progress = false;
            return true;
        }
        if (name == "--quiet") {
            o.quiet = true;
            return true;
        }
        // Names not handled above are tried as generator options, which also report a name that
        // neither function knows.
        return GeneratorOption(name);
    }

    // Collects the settings without asking whether a signal is generated at all, because
    // --generate may come later on the line. That option is not noted in used, which lists only
    // those that depend on it.
    bool GeneratorOption(std::string_view name) {
        hostkit::SignalSettings& settings = mGenerator.settings;
        if (name == "--generate") {
            std::string text;
            if (!Value(text)) {
                return false;
            }
            mGenerator.kind = hostkit::SignalKindFromName(text);
            if (!mGenerator.kind) {
                return Fail("unknown signal \"" + text + "\" (sine, noise, sweep, impulse or pluck)" +
                            Nearest(text, {"sine", "noise", "sweep", "impulse", "pluck"}));
            }
            return true;
        }
        if (name == "--length") {
            double seconds = 0.0;
            if (!GeneratorNumber(seconds)) {
                return false;
            }
            // Kept in seconds for now: the sample rate needed to turn it into frames may still
            // follow on the line.
            mGenerator.seconds = seconds;
            return true;
        }
        if (name == "--frames") {
            int64_t frames = 0;
            // Noted by hand because GeneratorNumber reads only doubles, while a frame count is a
            // 64-bit integer.
            mGenerator.used.push_back(mName);
            if (!Number(frames, "a whole number of frames")) {
                return false;
            }
            mGenerator.frames = frames;
            return true;
        }
        if (name == "--rate") {
            return GeneratorNumber(settings.sampleRate);
        }
        if (name == "--channels") {
            mGenerator.used.push_back(mName);
            return Number(settings.channels, "1 or 2");
        }
        if (name == "--level") {
            return GeneratorNumber(settings.levelDb);
        }
        if (name == "--frequency") {
            return GeneratorNumber(settings.frequency);
        }
        if (name == "--sweep-from") {
            return GeneratorNumber(settings.sweepFrom);
        }
        if (name == "--sweep-to") {
            return GeneratorNumber(settings.sweepTo);
        }
        if (name == "--impulse-at") {
            mGenerator.used.push_back(mName);
            if (!Number(settings.impulseFrame, "a frame number")) {
                return false;
            }
            // Refused at once, as this needs no other option; an upper bound would depend on the
            // signal's length, which is not known yet.
            if (settings.impulseFrame < 0) {
                return Fail("--impulse-at must not be negative");
            }
            return true;
        }
        if (name == "--seed") {
            mGenerator.used.push_back(mName);
            return Number(settings.seed, "a whole number");
        }
        // Reached only for a name that is in kOptions but has no branch in either function.
        return Fail("unknown option " + std::string(name));
    }

    // Checks what can be judged only with the whole line at hand. The order of the checks decides
    // which message a line with several problems gets, as the first failure returns.
    bool Finish() {
        RenderOptions& o = mOptions;
        if (!o.inputs.empty()) {
            // A single render uses input, a batch the full list; with no inputs the field stays
            // empty, which the checks below rely on.
            o.input = o.inputs.front();
        }
        // This counts names as given: a single folder counts as one input and is not looked into
        // here.
        if (o.inputs.size() > 1) {
            // A batch writes one output per input into a folder, and nothing else.
            for (const auto& [value, option] :
                 {std::pair{&o.saveInput, "--save-input"}, std::pair{&o.saveState, "--save-state"},
                  std::pair{&o.savePreset, "--save-preset"}}) {
                // The table pairs a pointer to each path with its option's name, so one loop tests
                // the three; a path that is not empty means the option was given.
                if (!value->empty()) {
                    return Fail(std::string(option) + " applies to one input, not to a batch of " +
                                std::to_string(o.inputs.size()));
                }
            }
            if (o.output == "-") {
                return Fail("a batch of " + std::to_string(o.inputs.size()) +
                            " inputs is written into a folder, not to standard output");
            }
        }
        // Without --generate, any generator setting is a mistake, and the first one on the line is
        // named: "--rate 44100 in.wav -o out.wav" fails on --rate.
        if (!mGenerator.kind) {
            if (!mGenerator.used.empty()) {
                return Fail(mGenerator.used.front() + " only applies to a generated input (--generate)");
            }
        } else {
            if (!o.input.empty()) {
                return Fail("give either an input file or --generate, not both");
            }
            // Worked on as a copy, so that the options receive a generated signal only after the
            // checks below have passed.
            hostkit::SignalSettings settings = mGenerator.settings;
            settings.kind = *mGenerator.kind;
            if (mGenerator.seconds && mGenerator.frames) {
                return Fail("give either --length or --frames, not both");
            }
            if (mGenerator.frames) {
                // An exact count is taken over unchanged and left to CheckSignalSettings below.
                settings.frames = *mGenerator.frames;
            } else {
                const double seconds = mGenerator.seconds.value_or(1.0);
                // Written as a negated comparison so that NaN is refused too, along with zero and
                // negative lengths. Without --length the signal lasts 1 second.
                if (!(seconds > 0.0)) {
                    return Fail("--length must be above 0 seconds");
                }
                // Rounds to the nearest frame: 0.0001 s at 48000 Hz is 4.8, so 5 frames. The rate
                // is capped at 1e7 for this product only; settings keeps the rate as given, so
                // that the check below still sees an excessive one.
                settings.frames =
                    static_cast<int64_t>(std::llround(seconds * std::min(settings.sampleRate, 1e7)));
            }
            // An empty string means the settings are usable; otherwise it is the message itself.
            // This has to follow the computation of frames, so that the complete settings are
            // checked.
            if (const std::string problem = hostkit::CheckSignalSettings(settings); !problem.empty()) {
                return Fail(problem);
            }
            o.generate = settings;
        }
        // True when there is something to render, from a file or generated. The rules below follow
        // from it: audio needs an output, and an output or a saved input needs audio.
        const bool hasAudio = !o.input.empty() || o.generate;
        // This holds even with --list: "--list in.wav" without --output fails here, while "--list"
        // alone passes.
        if (hasAudio && o.output.empty()) {
            return Fail("no output file: give --output FILE");
        }
        if (!hasAudio && !o.output.empty()) {
            return Fail("--output needs an input file or --generate");
        }
        if (!hasAudio && !o.saveInput.empty()) {
            return Fail("--save-input needs an input file or --generate");
        }
        // Without audio the tool can still list the module or save a state or preset, so only a
        // line with none of these is refused.
        if (!hasAudio && !o.list && o.saveState.empty() && o.savePreset.empty()) {
            return Fail(
                "nothing to do: give an input file or --generate (and --output), --list, --save-state "
                "or --save-preset");
        }
        return true;
    }

    std::span<const char* const> mArguments;
    RenderOptions& mOptions;
    std::string& mError;
    // Name and value of the option being handled, replaced at each callback; Finish must not use
    // them, as they then hold the last option's.
    std::string mName;
    std::string mValue;
    GeneratorSettings mGenerator;
};

} // namespace

hostkit::ParseOutcome ParseCommandLine(std::span<const char* const> arguments, RenderOptions& options,
                                       std::string& error) {
    // Clears what an earlier call may have left, so that options not on this line have their
    // defaults. The result is complete only when the outcome is kRun.
    options = {};
    return Parser(arguments, options, error).Run();
}

// Two raw string literals with the default module's path set between them as it is. Line breaks
// and indentation are printed as they stand, and a closing parenthesis directly followed by a
// double quote would end the literal early, so new text must avoid that pair.
std::string HelpText(const std::string& defaultModule) {
    return R"(Usage: cindermill-render [options] INPUT --output OUTPUT
  or:  cindermill-render [options] INPUT... --output FOLDER
  or:  cindermill-render [options] --generate KIND [signal options] --output OUTPUT
  or:  cindermill-render [options] --list

Renders an audio file (or a generated test signal) through a VST 3 effect module, the way a host
would: the module is loaded through its exported entry functions, the effect is created from its
factory, set up for the file's sample rate and channel count, and fed block by block. Before the
first input frame the effect runs on silence for its longest start-up fade (0.35 s) plus its
latency, so that the first sound of the input comes out at full level. The module's latency is
flushed, so the output is exactly as long as the input and aligned with it.

Module:
  -p, --plugin PATH        the .vst3 bundle, or its library file, to load (any relative path);
                           default: )" +
           defaultModule + R"(
  -l, --list               print the factory, the effect class, buses, latency, presets and every
                           parameter (identifier, title, range, default, current value); settings
                           given on the same line are applied first

Input and output:
  INPUT, -i, --input FILE  WAV, FLAC or AIFF file, mono or stereo, any sample rate ("--" before a
                           name that starts with "-")
  -o, --output FILE        where the result goes. A file (or a new name) is written to a temporary
                           file beside it and renamed over it when everything succeeded, keeping the
                           permissions of the file it replaces; a symbolic link writes the file it
                           points to. A device or a FIFO is written in place, and "-" is standard
                           output unless it is a terminal (the summary then goes to stderr). Where
                           the target cannot seek back (a FIFO, a pipe) only WAV can be written,
                           its header first. No file the tool reads (input, state, module) can be
                           written, and no two outputs can name the same file, however spelled.
      --format NAME        output container: wav, flac or aiff (default: from the output's
                           extension, which must be .wav, .flac, .aif or .aiff if there is one,
                           else the input's container)
      --encoding NAME      output samples: pcm16, pcm24, pcm32, float or double (default: the
                           input's, when the container can hold it; otherwise pcm24 for FLAC and
                           float for WAV and AIFF). Integer encodings clip at full scale.
      --save-input FILE    also write the input signal (read or generated), in the output's format
                           (a name with the extension of another format is refused)
      --allow-truncated    render a file that holds fewer frames than its header claims (its
                           frames, with a warning) instead of failing

Batches (several inputs, an input folder, or an --output that is a folder):
  INPUT...                 files, or folders whose .wav, .flac, .aif and .aiff files are rendered
                           (not their subfolders); each output keeps its input's name in the
                           --output FOLDER, which must exist (with --format, the extension of the
                           chosen container). The inputs' names must differ, and no output may
                           replace an input. Each file is rendered exactly as it would be alone,
                           by an effect of its own, and appears only when it is complete. A batch
                           reads and writes regular files only: a FIFO or a device among the
                           inputs, or in the place of an output, fails that file with a message.
  -j, --jobs N             workers rendering at once, 1 to 256 (default: one per processor core)
      --fail-fast          stop at the first input that fails (by default the others go on)
                           A summary gives the files rendered and failed, the frames, the time
                           and the realtime factor; the exit status is 0 only if every file was
                           rendered. An interruption keeps the files finished before it.

Processing:
  -b, --block-size N       frames per process call, 1 to 65536 (default 512)
      --precision 32|64    sample size handed to the effect (default: 64 for 32-bit PCM and 64-bit
                           float inputs, so that the host bypass is lossless; otherwise 32)
      --host-bypass        switch on the host bypass: the effect passes audio through its latency
  -s, --set NAME=VALUE     set a parameter before processing (repeatable, applied in order).
                           NAME is the parameter's title (any case) or identifier (decimal or 0x..).
                           Where two parameters share a title, the effect's own parameter is meant;
                           the host bypass and the program change are reached by identifier.
                           VALUE is a number, optionally followed by the parameter's own unit in
                           any case, with or without a blank ("In Gain=-3", "In Gain=-3 dB",
                           "Saturation=40%"), one of its value texts ("Bypass=on"), or for a
                           choice of numbered values such as "Saturation Mode" also a letter (A to
                           D for 0 to 3). Anything else (another unit, "40,5", "0x40") and any
                           number outside the parameter's range is refused with an error naming
                           the range; nothing is clamped. "Saturation=0" is not a bypass: each
                           mode keeps its tone; "Bypass=on" or --host-bypass gives the dry signal.
      --preset N|NAME      recall preset slot N through the program-change parameter, or load the
                           preset file NAME (any case) of the effect: in a presets folder beside
                           the module (a build's own), then where hosts find them,
                           ~/.vst3/presets/VENDOR/PLUGIN, /usr/local/share/vst3/presets/VENDOR/PLUGIN
                           and /usr/share/vst3/presets/VENDOR/PLUGIN (--list shows the slots and
                           the files); applied after
                           --load-state, before any --set
      --load-state FILE    restore a state saved with --save-state; applied before --preset and --set
      --save-state FILE    save the effect's state after processing (or, with no input, after the
                           settings are applied); written and committed with the other outputs.
                           --load-state also takes a VST 3 preset file (.vstpreset) of this effect
      --save-preset FILE   save the same state as a VST 3 preset file (.vstpreset), named after
                           the file

Generated input (instead of INPUT):
  -g, --generate KIND      sine, noise, sweep (exponential sine sweep), impulse (one sample),
                           pluck (plucked-string notes, two per second), pink (pink noise, its RMS
                           13 dB below the level) or drums (kick, snare and hi-hat at 120 BPM)
      --length SECONDS     length (default 1); or --frames N for an exact number of frames
      --rate HZ            sample rate, 8000 to 384000 (default 48000)
      --channels 1|2       (default 2)
      --level DBFS         peak level, -120 to 0 (default -6)
      --frequency HZ       sine frequency (default 1000)
      --sweep-from HZ, --sweep-to HZ   sweep range (default 20 to 20000)
      --impulse-at FRAME   frame of the impulse (default: the middle of the signal)
      --seed N             noise and pluck seed (default 1)

Reporting:
      --no-progress        no progress bar (it only appears when stderr is a terminal and the
                           render takes more than a moment)
  -q, --quiet              no summary
  -h, --help               this text
      --version            the tool's version

At the end a summary shows the peak and RMS levels of input and output (dBFS), the time taken
and the realtime factor (over every frame processed: start-up, input and latency flush).

Exit status: 0 success; 1 a failure while running (unreadable or truncated input, unsupported
channel count, a module that does not load, an unknown parameter or value, an out-of-range value,
an output that would overwrite a file the tool reads or another output, a failed write) or an
interruption by SIGINT, SIGTERM or SIGHUP; 2 bad command-line syntax. On any failure no file is
replaced and no temporary file is left behind; a device, FIFO or standard output keeps what it
was sent.

Examples:
  cindermill-render --list
  cindermill-render drums.wav -o drums-sat.wav --set Saturation=40 --set "Saturation Mode=C"
  cindermill-render mix.flac -o mix.wav --encoding pcm24 --set "In Gain=-3" --precision 64
  cindermill-render --generate sweep --length 4 --rate 96000 -o sweep.wav --set Saturation=60
  cindermill-render --set Saturation=25 --save-state warm.state
  cindermill-render vocal.aiff -o vocal-out.aiff --load-state warm.state
  cindermill-render --load-state warm.state --save-preset Warm.vstpreset
  cindermill-render takes/ -o rendered/ -j 8 --set Saturation=30
)";
}

} // namespace cindermill::render
