#include "tools/snapshot/SnapshotCommand.h"

#include "editor/headless/IGraphicsHeadless.h"
#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"
#include "tools/hostkit/DefaultModule.h"
#include "tools/hostkit/PendingFile.h"
#include "tools/hostkit/PluginSession.h"
#include "tools/snapshot/PngWriter.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>

namespace cindermill::snapshot {
namespace {

int Failure(const std::string& message) {
    std::fprintf(stderr, "cindermill-snapshot: %s\n", message.c_str());
    return 1;
}

// The settings applied through the module's host interface, as the render tool applies them, and read
// back as the state a host would save.
bool StateWithSettings(const SnapshotOptions& options, std::vector<uint8_t>& state, std::string& error) {
    const std::string modulePath = options.plugin.empty() ? hostkit::DefaultModulePath() : options.plugin;
    hostkit::PluginSession session;
    if (!session.Load(modulePath, "cindermill-snapshot", error) || !session.Configure({}, error)) {
        return false;
    }
    for (const hostkit::ParameterAssignment& assignment : options.assignments) {
        hostkit::ResolvedChange change;
        if (!hostkit::ResolveAssignment(session, assignment, change, error)) {
            return false;
        }
        if (!session.QueueChange(change.id, change.normalized)) {
            error = "too many parameter changes";
            return false;
        }
    }
    return session.ApplyQueuedChanges(error) && session.SaveState(state, error);
}

} // namespace

bool ParseSnapshotCommandLine(std::span<const char* const> arguments, SnapshotOptions& options,
                              std::string& error) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const auto value = [&](std::string& out) {
            if (i + 1 >= arguments.size()) {
                error = std::string(argument) + " needs a value";
                return false;
            }
            out = arguments[++i];
            return true;
        };
        if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "-o" || argument == "--output") {
            if (!value(options.output)) {
                return false;
            }
        } else if (argument == "--scale") {
            std::string text;
            if (!value(text)) {
                return false;
            }
            double scale = 0.0;
            const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), scale);
            if (status != std::errc() || end != text.data() + text.size() ||
                !(scale >= IGraphics::kMinScale) || !(scale <= IGraphics::kMaxScale)) {
                error = "--scale needs a number from 0.75 to 3, got \"" + text + "\"";
                return false;
            }
            options.scale = scale;
        } else if (argument == "--plugin") {
            if (!value(options.plugin)) {
                return false;
            }
        } else if (argument == "--set") {
            std::string text;
            hostkit::ParameterAssignment assignment;
            if (!value(text)) {
                return false;
            }
            if (!hostkit::ParseAssignment(text, assignment)) {
                error = "--set needs NAME=VALUE, got \"" + text + "\"";
                return false;
            }
            options.assignments.push_back(std::move(assignment));
        } else {
            error = "unknown argument \"" + std::string(argument) + "\"";
            return false;
        }
    }
    if (!options.help && options.output.empty()) {
        error = "no output file given (-o FILE.png)";
        return false;
    }
    return true;
}

std::string SnapshotUsage() {
    return "usage: cindermill-snapshot -o FILE.png [--scale S] [--set NAME=VALUE]... [--plugin PATH]\n"
           "\n"
           "Draws the Cindermill editor without a window and writes it as a PNG image.\n"
           "\n"
           "  -o, --output FILE   the image to write (replaced only once it is complete)\n"
           "  --scale S           the editor drawn at S times its size, 0.75 to 3 (default 1), as on a\n"
           "                      screen that shows it scaled\n"
           "  --set NAME=VALUE    a parameter setting, as cindermill-render takes it: NAME is a title\n"
           "                      (any case) or an identifier, VALUE a plain value with or without its\n"
           "                      unit, or a value text (on, off); out of range is an error\n"
           "  --plugin PATH       the module whose parameters read the settings (default: " +
           hostkit::DefaultModuleDescription() +
           ")\n"
           "  -h, --help          this text\n";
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
