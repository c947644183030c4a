#include "tools/snapshot/SnapshotCommand.h"

#include "editor/headless/IGraphicsHeadless.h"
#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"
#include "tools/hostkit/DefaultModule.h"
#include "tools/hostkit/NumberText.h"
#include "tools/hostkit/PendingFile.h"
#include "tools/hostkit/PluginSession.h"
#include "tools/snapshot/PngWriter.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string_view>

namespace cindermill::snapshot {
namespace {

// Returns the exit status, so a caller can report and leave in one statement.
int Failure(const std::string& message) {
    std::fprintf(stderr, "cindermill-snapshot: %s\n", message.c_str());
    return 1;
}

// The settings applied through the module's host interface, as the render tool applies them, and read
// back as the state a host would save.
bool StateWithSettings(const SnapshotOptions& options, std::vector<uint8_t>& state, std::string& error) {
    const std::string modulePath = options.plugin.empty() ? hostkit::DefaultModulePath() : options.plugin;
    // The session lives only as long as this call; the state bytes are what leaves it.
    hostkit::PluginSession session;
    if (!session.Load(modulePath, "cindermill-snapshot", error) || !session.Configure({}, error)) {
        return false;
    }
    for (const hostkit::ParameterAssignment& assignment : options.assignments) {
        hostkit::ResolvedChange change;
        if (!hostkit::ResolveAssignment(session, assignment, change, error)) {
            return false;
        }
        // QueueChange takes no error text, so the reason for a refused change is set here.
        if (!session.QueueChange(change.id, change.normalized)) {
            error = "too many parameter changes";
            return false;
        }
    }
    // The order matters: a state saved before the queue is applied would lack the settings.
    return session.ApplyQueuedChanges(error) && session.SaveState(state, error);
}

// "IN" or "IN,OUT": peaks in dBFS; one number is both.
bool ParseLevels(const std::string& text, SnapshotOptions& options) {
    const std::size_t comma = text.find(',');
    const auto number = [](const std::string& part, double& out) {
        return hostkit::ParseNumberText(part, out) && out >= -120.0 && out <= 24.0;
    };
    if (!number(text.substr(0, comma), options.inputPeakDb)) {
        return false;
    }
    options.outputPeakDb = options.inputPeakDb;
    if (comma != std::string::npos && !number(text.substr(comma + 1), options.outputPeakDb)) {
        return false;
    }
    options.levels = true;
    return true;
}

// The publication a sine of the peak (dBFS) gives on both channels once its RMS level has settled.
dsp::LevelPublication::Side SineLevels(double peakDb) {
    dsp::LevelPublication::Side side;
    const auto peak = static_cast<float>(std::pow(10.0, peakDb / 20.0));
    for (int c = 0; c < dsp::LevelMeter::kChannels; ++c) {
        side.peak[c] = peak;
        side.rms[c] = peak * static_cast<float>(std::sqrt(0.5));
    }
    side.clipped = peak > 1.0f;
    return side;
}

} // namespace

namespace {

constexpr hostkit::OptionSpec kOptions[] = {
    {'o', "output", true}, {0, "scale", true}, {0, "levels", true}, {'p', "plugin", true}, {'s', "set", true},
};

} // namespace

hostkit::ParseOutcome ParseSnapshotCommandLine(std::span<const char* const> arguments,
                                               SnapshotOptions& options, std::string& error) {
    options = {};
    std::vector<std::string> operands;
    const hostkit::ParseOutcome outcome = hostkit::ParseOptions(
        arguments, kOptions,
        [&options](const hostkit::OptionUse& use, std::string& message) {
            const std::string_view name = kOptions[use.index].longName;
            if (name == "output") {
                options.output = use.value;
            } else if (name == "plugin") {
                options.plugin = use.value;
            } else if (name == "scale") {
                double scale = 0.0;
                if (!hostkit::ParseNumberText(use.value, scale) || !(scale >= IGraphics::kMinScale) ||
                    !(scale <= IGraphics::kMaxScale)) {
                    message = use.spelled + " needs a number from 0.75 to 3, not \"" + use.value + "\"";
                    return false;
                }
                options.scale = scale;
            } else if (name == "levels") {
                if (!ParseLevels(use.value, options)) {
                    message =
                        use.spelled + " needs IN[,OUT] in dBFS from -120 to 24, not \"" + use.value + "\"";
                    return false;
                }
            } else if (name == "set") {
                hostkit::ParameterAssignment assignment;
                if (!hostkit::ParseAssignment(use.value, assignment)) {
                    message = use.spelled + " needs NAME=VALUE, not \"" + use.value + "\"";
                    return false;
                }
                options.assignments.push_back(std::move(assignment));
            }
            return true;
        },
        operands, error);
    if (outcome != hostkit::ParseOutcome::kRun) {
        return outcome;
    }
    if (!operands.empty()) {
        error = "unexpected argument \"" + operands.front() + "\" (the image goes to -o FILE.png)";
        return hostkit::ParseOutcome::kBadSyntax;
    }
    if (options.output.empty()) {
        error = "no output file given (-o FILE.png)";
        return hostkit::ParseOutcome::kBadSyntax;
    }
    return hostkit::ParseOutcome::kRun;
}

std::string SnapshotUsage() {
    return "Usage: cindermill-snapshot -o FILE.png [--scale S] [--set NAME=VALUE]... [--levels IN[,OUT]]\n"
           "                           [--plugin PATH]\n"
           "\n"
           "Draws the Cindermill editor without a window and writes it as a PNG image.\n"
           "\n"
           "  -o, --output FILE   the image to write (replaced only once it is complete)\n"
           "      --scale S       the editor drawn at S times its size, 0.75 to 3 (default 1), as on a\n"
           "                      screen that shows it scaled\n"
           "  -s, --set NAME=VALUE\n"
           "                      a parameter setting, as cindermill-render takes it: NAME is a title\n"
           "                      (any case) or an identifier, VALUE a plain value with or without its\n"
           "                      unit, or a value text (on, off); out of range is an error\n"
           "      --levels IN[,OUT]\n"
           "                      the meters and the curve as a sine of these peaks in dBFS gives them at\n"
           "                      the input and the output (one number: both); default silence\n"
           "  -p, --plugin PATH   the module whose parameters read the settings\n"
           "                      (default: " +
           hostkit::DefaultModuleDescription(22) +
           ")\n"
           "  -h, --help          this text\n"
           "      --version       the tool's version\n"
           "\n"
           "Exit status: 0 success, 1 a failure (module, settings, drawing, writing), 2 bad command line.\n";
}

int RunSnapshot(const SnapshotOptions& options) {
    std::string error;
    std::vector<uint8_t> state;
    if (!StateWithSettings(options, state, error)) {
        return Failure(error);
    }
    CindermillCore effect{&BuildCindermillEditor};
    if (!effect.LoadHostState(state)) {
        return Failure("the module's state does not fit this editor");
    }
    auto* graphics = dynamic_cast<IGraphicsHeadless*>(effect.GetEditor());
    if (graphics == nullptr) {
        return Failure("the effect has no headless editor");
    }
    if (options.levels) {
        effect.Effect().Levels().Set(SineLevels(options.inputPeakDb), SineLevels(options.outputPeakDb));
    }
    graphics->SetScale(options.scale);
    graphics->OpenEditorWindow(nullptr);
    graphics->RunTimerTick();
    std::vector<unsigned char> png;
    if (!EncodePng(graphics->GetDrawBitmap(), png, error) ||
        !hostkit::WriteFileAtomically(options.output, png, error)) {
        return Failure(error);
    }
    return 0;
}

} // namespace cindermill::snapshot
