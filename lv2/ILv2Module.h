#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cindermill {

class IEffectLV2;
class ILv2UiModel;

// A factory preset as hosts list it: a label and a plain value per parameter index.
struct ILv2Preset {
    std::string label;
    std::vector<std::pair<int, double>> values;
};

// What the LV2 data and entry points say about the plug-in, from the product's identity.
struct ILv2Identity {
    std::string pluginUri;     // the stereo plug-in
    std::string monoPluginUri; // the mono one (one input, one output), as the other formats' 1-1 layout
    std::string uiUri;
    std::string stateKey;  // the URI under which the state extension stores the host state
    std::string groupUri;  // prefix of the port groups' URIs ("…#in", "…#out")
    std::string presetUri; // prefix of the factory presets' URIs, followed by the label as a symbol
    std::string name;
    std::string vendor;
    std::string homepage;
    std::string email;
    std::string pluginClass; // a class of the LV2 core vocabulary, such as "DistortionPlugin"
    // lv2:minorVersion and lv2:microVersion; even numbers mark a release in LV2.
    int minorVersion = 0;
    int microVersion = 0;
    // The labels of the scale points of an enumerated integer parameter, by parameter index, value 0 on.
    std::vector<std::pair<int, std::vector<std::string>>> scalePoints;
    std::vector<ILv2Preset> presets;
};

// Provided once by the module that builds the effect into the LV2 bundle (the plug-in library, the UI
// library and the Turtle writer each link it).
const ILv2Identity& Lv2Identity();
// The audio channels of the plug-in with this URI (2 or 1), or 0 for another URI.
int Lv2ChannelsOf(const char* pluginUri);
// The plug-in library's object: the binding holding a core with the effect and no editor; null without
// memory. Called under the module's creation lock.
std::unique_ptr<IEffectLV2> CreateLv2Effect();
// The UI library's object: the effect's parameter model with its editor attached, and no engine; null
// without memory. Called under the module's creation lock.
std::unique_ptr<ILv2UiModel> CreateLv2UiModel();

} // namespace cindermill
