#pragma once
// The command line of cindermill-render: parsing into RenderOptions and the help text.

#include "tools/hostkit/OptionParser.h"
#include "tools/render/RenderOptions.h"

#include <span>
#include <string>
#include <string_view>

namespace cindermill::render {

/// The one line of usage shown with a syntax error.
inline constexpr std::string_view kRenderUsage =
    "cindermill-render [options] INPUT... -o OUTPUT | --generate KIND -o OUTPUT | --list";

/// Parses the arguments after the program name. kBadSyntax with a reason: an unknown option, a
/// missing or malformed option value, a contradiction (an input file and --generate).
hostkit::ParseOutcome ParseCommandLine(std::span<const char* const> arguments, RenderOptions& options,
                                       std::string& error);

/// The --help text; defaultModule is the module used without --plugin.
[[nodiscard]] std::string HelpText(const std::string& defaultModule);

} // namespace cindermill::render
