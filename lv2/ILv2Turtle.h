#pragma once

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

// The Turtle of the bundle, written from the plug-in object itself (its channels, parameter list, preset
// bank and latency), so the data cannot disagree with the code. manifest.ttl lists the plug-in, its UI and
// the presets; the data file holds the ports and features; the presets file holds the factory presets, one
// per slot of the bank, each setting the parameter ports of an initialised slot (an empty slot sets
// nothing, as recalling it in the other formats changes nothing audible). The object's preset bank is
// used up on the way (filled slots are recalled). False with a reason when a file cannot be written.
bool WriteLv2Bundle(IEffectLV2& plugin, const ILv2Identity& identity, const ILv2BundleFiles& files,
                    const std::string& folder, std::string& error);

// The label of preset slot index with its name: the slot number first, two digits, so that the list
// keeps the bank's order and the many slots of one name stay apart ("01 -", "02 empty").
std::string Lv2PresetLabel(int index, const char* name);

} // namespace cindermill
