#pragma once
// The --list report: factory and class information, buses, latency, presets and parameters.

#include "tools/hostkit/PluginSession.h"
#include "tools/hostkit/PresetFolders.h"

#include <string>
#include <vector>

namespace cindermill::render {

/// modulePath: the path the module was loaded from; presetFiles: the effect's preset files found.
[[nodiscard]] std::string ModuleListing(const hostkit::PluginSession& session, const std::string& modulePath,
                                        const std::vector<hostkit::PresetFile>& presetFiles);

} // namespace cindermill::render
