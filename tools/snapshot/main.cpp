#include "effect/CindermillIdentity.h"
#include "tools/snapshot/SnapshotCommand.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace cindermill::snapshot;
    const cindermill::hostkit::ToolFront tool{"cindermill-snapshot", kSnapshotUsage,
                                              cindermill::identity::kVersionText.text};
    SnapshotOptions options;
    std::string error;
    const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    switch (ParseSnapshotCommandLine(arguments, options, error)) {
    case cindermill::hostkit::ParseOutcome::kBadSyntax:
        return cindermill::hostkit::ReportBadSyntax(tool, error);
    case cindermill::hostkit::ParseOutcome::kHelp:
        std::fputs(SnapshotUsage().c_str(), stdout);
        return 0;
    case cindermill::hostkit::ParseOutcome::kVersion:
        cindermill::hostkit::PrintVersion(tool);
        return 0;
    case cindermill::hostkit::ParseOutcome::kRun:
        break;
    }
    return RunSnapshot(options);
}
