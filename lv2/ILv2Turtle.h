#pragma once

#include "lv2/IEffectLV2.h"
#include "lv2/ILv2Module.h"

#include <string>

namespace cindermill {

// The file names of a bundle, relative to its folder.
struct ILv2BundleFiles {
    std::string pluginBinary; // "cindermill.so"
    std::string uiBinary;     // "cindermill_ui.so"; empty: the bundle has no UI
    std::string data;         // "cindermill.ttl": ports, features, UI
    std::string presets;      // "presets.ttl"
};

// The Turtle of the bundle, written from the plug-in object itself (its channels, parameter list and
// latency) and the identity's factory presets, so the data cannot disagree with the code. manifest.ttl
// lists the plug-in, its UI and the presets; the data file holds the ports and features; the presets file
// sets the parameter ports of each factory preset (ports only: a preset leaves the host bypass alone, as
// in the other formats). False with a reason when a file cannot be written.
bool WriteLv2Bundle(const IEffectLV2& plugin, const ILv2Identity& identity, const ILv2BundleFiles& files,
                    const std::string& folder, std::string& error);

// The URI of a factory preset: the identity's prefix and the label as a port symbol would be written.
std::string Lv2PresetUri(const ILv2Identity& identity, const ILv2Preset& preset);

} // namespace cindermill
