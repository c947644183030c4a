// cindermill-render: renders audio through a VST 3 effect module from the command line.

#include "effect/CindermillIdentity.h"
#include "tools/hostkit/DefaultModule.h"
#include "tools/hostkit/InterruptCleanup.h"
#include "tools/render/CommandLine.h"
#include "tools/render/RenderCommand.h"

int main(int argc, char** argv) {
    using namespace cindermill::render;
    namespace hostkit = cindermill::hostkit;
    const hostkit::ToolFront tool{"cindermill-render", kRenderUsage, cindermill::identity::kVersionText.text};
    RenderOptions options;
    return hostkit::RunTool(
        tool, argc, argv,
        {.parse = [&options](std::span<const char* const> arguments,
                             std::string& error) { return ParseCommandLine(arguments, options, error); },
         .help = [] { return HelpText(hostkit::DefaultModuleDescription(27)); },
         .run =
             [&options] {
                 // SIGINT, SIGTERM and SIGHUP end the run wherever it is, removing its unfinished files.
                 hostkit::InstallInterruptCleanup("cindermill-render");
                 return RunRender(options);
             }});
}
