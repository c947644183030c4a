// cindermill-snapshot: draws the Cindermill editor without a window and writes it as a PNG image.

#include "effect/CindermillIdentity.h"
#include "tools/snapshot/SnapshotCommand.h"

int main(int argc, char** argv) {
    using namespace cindermill::snapshot;
    const cindermill::hostkit::ToolFront tool{"cindermill-snapshot", kSnapshotUsage,
                                              cindermill::identity::kVersionText.text};
    return cindermill::hostkit::RunTool(tool, argc, argv, ParseSnapshotCommandLine, SnapshotUsage,
                                        RunSnapshot);
}
