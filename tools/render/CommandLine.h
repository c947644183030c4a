#pragma once
// The command line of cindermill-render: parsing into RenderOptions and the help text.

#include "tools/render/RenderOptions.h"

#include <span>
#include <string>

namespace cindermill::render {

/// Parses the arguments after the program name. False with a reason for bad syntax: an unknown
/// option, a missing or malformed option value, a contradiction (an input file and --generate).
bool ParseCommandLine(std::span<const char* const> arguments, RenderOptions& options, std::string& error);

/// The --help text; defaultModule is the module used without --plugin.
[[nodiscard]] std::string HelpText(const std::string& defaultModule);

} // namespace cindermill::render
