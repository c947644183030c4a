// cindermill-render: renders audio through a VST 3 effect module from the command line.

#include "tools/hostkit/DefaultModule.h"
#include "tools/hostkit/InterruptCleanup.h"
#include "tools/render/CommandLine.h"
#include "tools/render/RenderCommand.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    using namespace cindermill::render;
    namespace hostkit = cindermill::hostkit;
    try {
        RenderOptions options;
        std::string error;
        if (!ParseCommandLine({argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)}, options,
                              error)) {
            std::fprintf(stderr, "cindermill-render: %s\nTry 'cindermill-render --help'.\n", error.c_str());
            return kExitUsage;
        }
        if (options.showHelp) {
            std::fputs(HelpText(hostkit::DefaultModuleDescription()).c_str(), stdout);
            return kExitSuccess;
        }
        if (options.showVersion) {
            std::printf("cindermill-render %s\n", CINDERMILL_VERSION);
            return kExitSuccess;
        }
        // SIGINT, SIGTERM and SIGHUP end the run wherever it is, removing its unfinished files.
        hostkit::InstallInterruptCleanup("cindermill-render");
        return RunRender(options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "cindermill-render: error: %s\n", failure.what());
        return kExitFailure;
    }
}
