#pragma once
// Where a host finds the preset files (.vstpreset) of a plug-in on Linux, after a folder of the module's
// own (its build's factory presets, which match it): the user's folder ~/.vst3/presets/VENDOR/PLUGIN,
// then the shared ones, /usr/local/share/vst3/presets/VENDOR/PLUGIN and
// /usr/share/vst3/presets/VENDOR/PLUGIN (where a package puts the factory presets). A preset is named by
// its file's name without the extension; a name found first hides the same name further on.

#include <string>
#include <vector>

namespace cindermill::hostkit {

struct PresetFile {
    std::string name;
    std::string path;
};

/// The folders in the order they are searched; extra (when not empty) is searched first (a build's
/// own presets, beside the module it built).
[[nodiscard]] std::vector<std::string> PresetFolders(const std::string& vendor, const std::string& plugin,
                                                     const std::string& extra = {});

/// Every preset file in the folders, each name once (the first found), sorted by name.
[[nodiscard]] std::vector<PresetFile> ListPresetFiles(const std::vector<std::string>& folders);

/// The preset of that name (compared without regard to case), or null.
[[nodiscard]] const PresetFile* FindPresetFile(const std::vector<PresetFile>& presets,
                                               const std::string& name);

} // namespace cindermill::hostkit
