#pragma once
// The command line of cindermill-bench.

#include "tools/bench/BenchOptions.h"
#include "tools/hostkit/OptionParser.h"

#include <span>
#include <string>
#include <string_view>

namespace cindermill::bench {

/// The one line of usage shown with a syntax error.
inline constexpr std::string_view kBenchUsage =
    "cindermill-bench [--quick] [--plugin PATH] [--json FILE] [options]";

/// Parses the arguments after the program name; kBadSyntax with a reason.
hostkit::ParseOutcome ParseBenchCommandLine(std::span<const char* const> arguments, BenchOptions& options,
                                            std::string& error);

[[nodiscard]] std::string BenchHelpText(const std::string& defaultModule);

} // namespace cindermill::bench
