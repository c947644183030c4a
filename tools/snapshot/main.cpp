/*
 * Entry point of the snapshot tool: bad arguments print the reason and the usage on stderr and
 * exit with 2, help exits with 0, otherwise RunSnapshot's status is returned.
 */
#include "tools/snapshot/SnapshotCommand.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace cindermill::snapshot;
    SnapshotOptions options;
    std::string error;
    const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    if (!ParseSnapshotCommandLine(arguments, options, error)) {
        std::fprintf(stderr, "cindermill-snapshot: %s\n\n%s", error.c_str(), SnapshotUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(SnapshotUsage().c_str(), stdout);
        return 0;
    }
    return RunSnapshot(options);
}
