// cindermill-render: renders audio through a VST 3 effect module from the command line.

#include "effect/CindermillIdentity.h"
#include "tools/hostkit/DefaultModule.h"
#include "tools/hostkit/InterruptCleanup.h"
#include "tools/render/CommandLine.h"
#include "tools/render/RenderCommand.h"

#include <cstdio>
#include <exception>

namespace {

int Run(int argc, char** argv, const cindermill::hostkit::ToolFront& tool) {
    using namespace cindermill::render;
    namespace hostkit = cindermill::hostkit;
    try {
        RenderOptions options;
        std::string error;
        switch (
            ParseCommandLine({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)}, options, error)) {
        case hostkit::ParseOutcome::kBadSyntax:
            return hostkit::ReportBadSyntax(tool, error);
        case hostkit::ParseOutcome::kHelp:
            std::fputs(HelpText(hostkit::DefaultModuleDescription(27)).c_str(), stdout);
            return kExitSuccess;
        case hostkit::ParseOutcome::kVersion:
            hostkit::PrintVersion(tool);
            return kExitSuccess;
        case hostkit::ParseOutcome::kRun:
            break;
        }
        // SIGINT, SIGTERM and SIGHUP end the run wherever it is, removing its unfinished files.
        hostkit::InstallInterruptCleanup("cindermill-render");
        return RunRender(options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "cindermill-render: error: %s\n", failure.what());
        return kExitFailure;
    }
}

} // namespace

int main(int argc, char** argv) {
    namespace hostkit = cindermill::hostkit;
    const hostkit::ToolFront tool{"cindermill-render", cindermill::render::kRenderUsage,
                                  cindermill::identity::kVersionText.text};
    return hostkit::FinishStandardOutput(tool, Run(argc, argv, tool));
}
