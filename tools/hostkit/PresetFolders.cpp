/*
 * Builds the folder list for a plug-in's presets and turns such a list into one sorted by name.
 * The order of the folders carries the precedence: listing keeps the first file it meets of a
 * name, so an earlier folder hides a later one. Hiding, lookup and sorting all compare lower-cased
 * names.
 */
#include "tools/hostkit/PresetFolders.h"

#include "tools/hostkit/VstPresetFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace cindermill::hostkit {

namespace {

namespace fs = std::filesystem;

// Works byte by byte; the unsigned char parameter matters because std::tolower is undefined for
// negative char values.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::vector<std::string> PresetFolders(const std::string& vendor, const std::string& plugin,
                                       const std::string& extra) {
    const fs::path below = fs::path(PresetFolderName(vendor)) / PresetFolderName(plugin);
    std::vector<std::string> folders;
    if (!extra.empty()) {
        folders.push_back(extra);
    }
    // Without a home directory the user's folder is left out; an empty value would give a path
    // relative to the working directory.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folders.push_back((fs::path(home) / ".vst3" / "presets" / below).string());
    }
    folders.push_back((fs::path("/usr/local/share/vst3/presets") / below).string());
    folders.push_back((fs::path("/usr/share/vst3/presets") / below).string());
    return folders;
}

std::vector<PresetFile> ListPresetFiles(const std::vector<std::string>& folders) {
    std::vector<PresetFile> presets;
    for (const std::string& folder : folders) {
        std::error_code code;
        // A folder that cannot be opened sets code and is passed over; an error midway ends that
        // folder but keeps the presets already found.
        for (fs::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code)) {
            const fs::path& path = entry->path();
            std::error_code typeCode;
            if (Lower(path.extension().string()) != ".vstpreset" || !entry->is_regular_file(typeCode)) {
                continue;
            }
            const std::string name = path.stem().string();
            if (FindPresetFile(presets, name) == nullptr) {
                presets.push_back({name, path.string()});
            }
        }
    }
    std::sort(presets.begin(), presets.end(),
              [](const PresetFile& a, const PresetFile& b) { return Lower(a.name) < Lower(b.name); });
    return presets;
}

const PresetFile* FindPresetFile(const std::vector<PresetFile>& presets, const std::string& name) {
    const std::string wanted = Lower(name);
    const auto found = std::find_if(presets.begin(), presets.end(), [&wanted](const PresetFile& preset) {
        return Lower(preset.name) == wanted;
    });
    // The pointer refers into presets and is valid only until that vector changes.
    return found != presets.end() ? &*found : nullptr;
}

} // namespace cindermill::hostkit
