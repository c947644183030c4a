// cindermill-snapshot: draws the Cindermill editor without a window and writes it as a PNG image.

#include "effect/CindermillIdentity.h"
#include "tools/snapshot/SnapshotCommand.h"

int main(int argc, char** argv) {
    using namespace cindermill::snapshot;
    const cindermill::hostkit::ToolFront tool{"cindermill-snapshot", kSnapshotUsage,
                                              cindermill::identity::kVersionText.text};
    SnapshotOptions options;
    return cindermill::hostkit::RunTool(
        tool, argc, argv,
        {.parse =
             [&options](std::span<const char* const> arguments, std::string& error) {
                 return ParseSnapshotCommandLine(arguments, options, error);
             },
         .help = SnapshotUsage,
         .run = [&options] { return RunSnapshot(options); }});
}
