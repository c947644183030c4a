#pragma once
// The command line of cindermill-bench.

#include "tools/bench/BenchOptions.h"

#include <span>
#include <string>

namespace cindermill::bench {

/// Parses the arguments after the program name; false with a reason for bad syntax.
bool ParseBenchCommandLine(std::span<const char* const> arguments, BenchOptions& options, std::string& error);

[[nodiscard]] std::string BenchHelpText(const std::string& defaultModule);

} // namespace cindermill::bench
