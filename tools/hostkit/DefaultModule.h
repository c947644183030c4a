#pragma once
// Which module the tools load when no --plugin is given. A tool run from its build folder loads that
// build's bundle; an installed tool loads the bundle installed beside it (<prefix>/bin/cindermill-render
// loads <prefix>/lib/vst3/Cindermill.vst3, which is where the Debian package puts both); otherwise the
// one installed for the user (~/.vst3/Cindermill.vst3).

#include <string>

namespace cindermill::hostkit {

[[nodiscard]] std::string DefaultModulePath();
/// The rule above, for the help text (without the build's own paths, so that a manual page written from
/// the help text holds for every installation), its lines after the first indented by `indent` blanks to
/// the column of the help text it stands in.
[[nodiscard]] std::string DefaultModuleDescription(int indent);

/// The choice itself, from the running program's folder: `built` is the build's bundle and `buildRoot`
/// the build folder (both empty for a tool built for installation only).
[[nodiscard]] std::string ChooseDefaultModule(const std::string& programFolder, const std::string& buildRoot,
                                              const std::string& built, const std::string& home);

} // namespace cindermill::hostkit
