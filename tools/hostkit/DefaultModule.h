#pragma once
// Which module the tools load when no --plugin is given: the bundle of the build the tool belongs to,
// or, when that is missing, the one installed for the user (~/.vst3/Cindermill.vst3).

#include <string>

namespace cindermill::hostkit {

[[nodiscard]] std::string DefaultModulePath();
/// Both candidates, for the help text.
[[nodiscard]] std::string DefaultModuleDescription();

} // namespace cindermill::hostkit
