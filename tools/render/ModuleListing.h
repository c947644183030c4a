#pragma once
// The --list report: factory and class information, buses, latency, presets and parameters.

#include "tools/hostkit/PluginSession.h"

#include <string>

namespace cindermill::render {

/// modulePath: the path the module was loaded from.
[[nodiscard]] std::string ModuleListing(const hostkit::PluginSession& session, const std::string& modulePath);

} // namespace cindermill::render
