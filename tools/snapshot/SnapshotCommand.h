#pragma once
// cindermill-snapshot: draws the effect's editor without a window system and writes it as a PNG file.

#include "tools/hostkit/OptionParser.h"
#include "tools/hostkit/ParameterAssignment.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cindermill::snapshot {

struct SnapshotOptions {
    std::string output;
    std::string plugin; // empty: the default module
    std::vector<hostkit::ParameterAssignment> assignments;
    double scale = 1.0; // window pixels per logical unit
    // --levels: the meters and the curve's dot as with a sine of these peaks (dBFS) at the input and the
    // output on both channels (its RMS level 3 dB below); none: silence.
    bool levels = false;
    double inputPeakDb = 0.0;
    double outputPeakDb = 0.0;
};

// The one line of usage shown with a syntax error.
inline constexpr std::string_view kSnapshotUsage =
    "cindermill-snapshot -o FILE.png [--scale S] [--set NAME=VALUE]... [--levels IN[,OUT]] [--plugin PATH]";

// Reads the command line (without the program name); kBadSyntax with a reason.
hostkit::ParseOutcome ParseSnapshotCommandLine(std::span<const char* const> arguments,
                                               SnapshotOptions& options, std::string& error);

[[nodiscard]] std::string SnapshotUsage();

// Applies the settings to the effect of the module as a host would, hands the resulting state to an
// editor built in this process and writes what it draws. Returns the exit status (0, or 1 on failure
// with a message on stderr).
int RunSnapshot(const SnapshotOptions& options);

} // namespace cindermill::snapshot
