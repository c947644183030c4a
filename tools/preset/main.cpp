// cindermill-preset: converts Cindermill presets between VST 3 preset files, states and preset text.

#include "effect/CindermillIdentity.h"
#include "tools/preset/PresetCommand.h"

#include <cstdio>
#include <exception>

namespace {

int Run(int argc, char** argv, const cindermill::hostkit::ToolFront& tool) {
    using namespace cindermill::preset;
    try {
        PresetOptions options;
        std::string error;
        switch (ParsePresetCommandLine({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)}, options,
                                       error)) {
        case cindermill::hostkit::ParseOutcome::kBadSyntax:
            return cindermill::hostkit::ReportBadSyntax(tool, error);
        case cindermill::hostkit::ParseOutcome::kHelp:
            std::fputs(PresetUsage().c_str(), stdout);
            return 0;
        case cindermill::hostkit::ParseOutcome::kVersion:
            cindermill::hostkit::PrintVersion(tool);
            return 0;
        case cindermill::hostkit::ParseOutcome::kRun:
            break;
        }
        return RunPreset(options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "cindermill-preset: error: %s\n", failure.what());
        return kPresetExitFailure;
    }
}

} // namespace

int main(int argc, char** argv) {
    const cindermill::hostkit::ToolFront tool{"cindermill-preset", cindermill::preset::kPresetUsage,
                                              cindermill::identity::kVersionText.text};
    return cindermill::hostkit::FinishStandardOutput(tool, Run(argc, argv, tool));
}
