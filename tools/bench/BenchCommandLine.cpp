/*
 * Turns the bench's command line into a BenchOptions and supplies its help text. The table
 * kOptions tells the shared parser which options exist, and the parser hands each use back to a
 * local handler, which checks the value and either stores it or words the error. Repetitions and
 * seconds are held back until all arguments are read, because their defaults depend on whether
 * quick was given. The options are complete only when the outcome is kRun; after another outcome
 * they may be partly filled.
 */
#include "tools/bench/BenchCommandLine.h"

#include "tools/hostkit/NumberText.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

namespace cindermill::bench {

namespace {

// Stand in for the defaults of BenchOptions under --quick. The help text repeats both numbers as
// plain words, so a change here needs one there too.
constexpr int kQuickRepetitions = 3;
constexpr double kQuickSeconds = 0.1;

// A comma-separated list of numbers.
template <class T>
bool ParseList(std::string_view text, std::vector<T>& values) {
    // Clearing first makes a given list replace the defaults, and an option given twice keep its
    // last list instead of joining both.
    values.clear();
    while (!text.empty()) {
        const auto comma = text.find(',');
        T value{};
        // Without a comma, find gives npos and substr(0, npos) takes all that is left, so the last
        // item needs no case of its own. On a bad item, values keeps the ones read before it.
        if (!hostkit::ParseNumberText(text.substr(0, comma), value)) {
            return false;
        }
        values.push_back(value);
        // The npos case must be split off: npos + 1 wraps to 0, and substr(0) would return the
        // same text for ever. "0,2" gives 0, leaves "2", then gives 2 and leaves nothing. After a
        // trailing comma the rest is empty too, so "0,2," reads as the same two numbers.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return !values.empty();
}

// Short letter or 0 for none, long name, and whether a value follows. The handler picks its branch
// by long name, so rows may change order, but a new row also needs a branch there: without one the
// option is accepted and does nothing.
constexpr hostkit::OptionSpec kOptions[] = {
    {'q', "quick", false},     {0, "host-bypass", false}, {0, "automation", false}, {'p', "plugin", true},
    {0, "json", true},         {0, "repetitions", true},  {0, "seconds", true},     {0, "saturation", true},
    {0, "modes", true},        {0, "precisions", true},   {0, "rates", true},       {0, "blocks", true},
    {0, "oversampling", true}, {0, "latency", true},      {'s', "set", true},       {0, "compare", true},
};

} // namespace

hostkit::ParseOutcome ParseBenchCommandLine(std::span<const char* const> arguments, BenchOptions& options,
                                            std::string& error) {
    // Puts back the defaults of BenchOptions, so an object used before carries nothing over.
    options = {};
    // Empty means not given, which a plain number could not tell from a value that equals the
    // default.
    std::optional<int> repetitions;
    std::optional<double> seconds;
    std::vector<std::string> operands;
    const auto handle = [&](const hostkit::OptionUse& use, std::string& message) -> bool {
        // Taken from the table rather than from what was typed, so -q and --quick reach the same
        // branch; messages use the typed spelling.
        const std::string name = "--" + std::string(kOptions[use.index].longName);
        const std::string& spelled = use.spelled;
        // The option's value, which the shared parser has taken (never empty; empty for a flag).
        const std::string_view text = use.value;
        // Returns false so that a branch can word its error and refuse the option in one
        // statement.
        const auto bad = [&](const char* what) {
            message = spelled + " needs " + what + ", not \"" + std::string(text) + "\"";
            return false;
        };
        if (name == "--quick") {
            options.quick = true;
        } else if (name == "--host-bypass") {
            options.hostBypass = true;
        } else if (name == "--automation") {
            options.automation = true;
        } else if (name == "--plugin") {
            options.plugin = text;
        } else if (name == "--compare") {
            options.compare = text;
        } else if (name == "--json") {
            options.json = text;
        } else if (name == "--repetitions") {
            int count = 0;
            if (!hostkit::ParseNumberText(text, count) || count < 1 || count > 1000) {
                return bad("a count from 1 to 1000");
            }
            repetitions = count;
        } else if (name == "--seconds") {
            double length = 0.0;
            // Written as a negated range so that a NaN, for which both comparisons are false, is
            // refused too.
            if (!hostkit::ParseNumberText(text, length) || !(length > 0.0 && length <= 600.0)) {
                return bad("a length above 0 and at most 600 seconds");
            }
            seconds = length;
        } else if (name == "--saturation") {
            if (!hostkit::ParseNumberText(text, options.saturation) || options.saturation < 0.0 ||
                options.saturation > 100.0) {
                return bad("a percentage from 0 to 100");
            }
        } else if (name == "--set") {
            hostkit::ParameterAssignment assignment;
            if (!hostkit::ParseAssignment(text, assignment)) {
                return bad("NAME=VALUE, such as Mix=50");
            }
            // Assignments add up in the order given, unlike the lists, which replace. Whether the
            // plug-in has such a parameter is not checked here.
            options.assignments.push_back(assignment);
        } else if (name == "--modes") {
            if (!ParseList(text, options.modes)) {
                return bad("a list such as 0,2");
            }
            for (const int mode : options.modes) {
                if (mode < 0 || mode > 3) {
                    return bad("modes from 0 to 3");
                }
            }
        } else if (name == "--oversampling") {
            // Shared with --latency: the flag records that at least one of the two was given, not
            // which.
            options.oversamplingGiven = true;
            if (!ParseList(text, options.oversampling)) {
                return bad("a list such as 2,8");
            }
            for (const int factor : options.oversampling) {
                if (factor != 2 && factor != 4 && factor != 8) {
                    return bad("factors 2, 4 or 8");
                }
            }
        } else if (name == "--latency") {
            options.oversamplingGiven = true;
            // Replaces the default settings and keeps the order typed: "minimum,fixed" becomes
            // true, false.
            options.minimumLatency.clear();
            for (std::string_view rest = text; !rest.empty();) {
                const std::size_t comma = rest.find(',');
                const std::string_view item = rest.substr(0, comma);
                if (item == "fixed" || item == "Fixed") {
                    options.minimumLatency.push_back(false);
                } else if (item == "minimum" || item == "Minimum") {
                    options.minimumLatency.push_back(true);
                } else {
                    return bad("fixed and/or minimum, such as fixed,minimum");
                }
                rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
            }
            if (options.minimumLatency.empty()) {
                return bad("fixed and/or minimum");
            }
        } else if (name == "--precisions") {
            // Read as plain numbers first, then mapped to the enum, so "64,32" becomes k64, k32.
            std::vector<int> bits;
            if (!ParseList(text, bits)) {
                return bad("a list such as 32,64");
            }
            options.sampleSizes.clear();
            options.sampleSizesGiven = true;
            for (const int size : bits) {
                if (size != 32 && size != 64) {
                    return bad("32 and/or 64");
                }
                options.sampleSizes.push_back(size == 64 ? hostkit::SampleSize::k64
                                                         : hostkit::SampleSize::k32);
            }
        } else if (name == "--rates") {
            if (!ParseList(text, options.sampleRates)) {
                return bad("a list such as 44100,96000");
            }
            for (const double rate : options.sampleRates) {
                // The comparison with floor refuses fractions, such as 44100.5, and also NaN,
                // which is unequal to itself.
                if (rate < 8000.0 || rate > 384000.0 || rate != std::floor(rate)) {
                    return bad("whole sample rates from 8000 to 384000 Hz");
                }
            }
        } else if (name == "--blocks") {
            if (!ParseList(text, options.blockSizes)) {
                return bad("a list such as 64,512");
            }
            for (const int block : options.blockSizes) {
                if (block < 1 || block > 65536) {
                    return bad("block sizes from 1 to 65536");
                }
            }
        }
        return true;
    };
    const hostkit::ParseOutcome outcome = hostkit::ParseOptions(arguments, kOptions, handle, operands, error);
    // Leaves before the quick defaults are applied; the caller gets the parser's outcome
    // unchanged.
    if (outcome != hostkit::ParseOutcome::kRun) {
        return outcome;
    }
    if (!operands.empty()) {
        error = "unexpected argument \"" + operands.front() + "\" (the module goes to --plugin PATH)";
        return hostkit::ParseOutcome::kBadSyntax;
    }
    // An explicit value wins wherever --quick stands: "--repetitions 11 --quick" gives 11
    // repetitions of 0.1 s. The handler never writes these two fields, so without either option
    // they still hold their defaults.
    options.repetitions = repetitions.value_or(options.quick ? kQuickRepetitions : options.repetitions);
    options.seconds = seconds.value_or(options.quick ? kQuickSeconds : options.seconds);
    return hostkit::ParseOutcome::kRun;
}

std::string BenchHelpText(const std::string& defaultModule) {
    // The defaults and ranges below are fixed text, to be kept in step with BenchOptions and the
    // checks above. A closing parenthesis directly followed by a double quote would end the raw
    // string early.
    return R"(Usage: cindermill-bench [options]

Measures how fast a VST 3 effect module, or an LV2 bundle, processes stereo audio, loading it the
way a host does (through its exported entry functions; an LV2 bundle through lilv). For every
combination of "Saturation Mode" (0 to 3), "Oversampling" (2x, 4x, 8x), "Latency" (Fixed, Minimum),
sample size (32 and 64 bits), sample rate (44100, 48000, 96000 Hz) and block size (64, 512, 4096
frames) it processes stereo noise several times and reports the median: nanoseconds per stereo
input sample (one frame of two channels) and the realtime factor (audio time / processing time).
Only the process calls are timed. --compare measures another plug-in beside it in the same run.

Options:
  -p, --plugin PATH       the .vst3 bundle, or an .lv2 bundle folder (32-bit samples only), to load;
                          default: )" +
           defaultModule + R"(
  -q, --quick             a smoke run of a few seconds in total: 3 repetitions of 0.1 s of audio
      --repetitions N     repetitions per combination (default 5; quick 3)
      --seconds S         audio per repetition in seconds (default 2; quick 0.1)
      --saturation P      "Saturation" during the measurement, 0 to 100 % (default 50)
      --host-bypass       measure with the host's bypass on (the cost of a bypassed instance)
      --automation        automate Out Gain and Saturation in every block (a slow ride of both)
  -s, --set NAME=VALUE    set a further parameter for every measurement, as the render tool takes it
                          (repeatable; VST 3 modules only), e.g. --set Mix=50 --set "Auto Gain=on"
      --modes LIST        e.g. 0,2 (default 0,1,2,3)
      --oversampling LIST "Oversampling" factors, e.g. 4 (default 2,4,8)
      --latency LIST      "Latency" settings, fixed and/or minimum (default fixed,minimum)
      --precisions LIST   32 and/or 64 (default 32,64)
      --rates LIST        sample rates in Hz (default 44100,48000,96000)
      --blocks LIST       block sizes in frames (default 64,512,4096)
      --compare MODULE    also measure another plug-in in the same run, at its own defaults (none
                          of the settings above reach it), with the same signal, sample rate,
                          sample size and block size, its repetitions alternating with the
                          effect's; each row adds its median and how many times faster or slower
                          the effect is. MODULE: a .vst3 bundle, an LV2 bundle folder (its only
                          plug-in, or its only stereo one), or an LV2 plug-in's URI, found as LV2
                          hosts find it (the folders of LV2_PATH, else the system's LV2 folders);
                          a bundle of several plug-ins is named by a URI of one
      --json FILE         also write the results as JSON; "-" writes JSON to stdout and the table
                          to stderr
  -h, --help              this text
      --version           the tool's version

Exit status: 0 success, 1 a failure (module, set-up, processing, writing), 2 bad command line.
A compared plug-in that is not stereo in and out, cannot be instantiated or needs a feature the tool
does not offer is a failure.

Examples:
  cindermill-bench --quick
  cindermill-bench --json results.json
  cindermill-bench --modes 2 --rates 96000 --blocks 512 --repetitions 11 --json -
  cindermill-bench --modes 2 --rates 48000 --blocks 512 --compare urn:ardour:a-comp#stereo
)";
}

} // namespace cindermill::bench
