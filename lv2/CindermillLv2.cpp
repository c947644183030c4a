// The effect as the LV2 bundle presents it: its URIs and its data.
#include "effect/Cindermill.h"
#include "effect/CindermillFactoryPresets.h"
#include "effect/CindermillIdentity.h"
#include "lv2/ILv2Module.h"

#include <cctype>
#include <utility>

namespace cindermill {

namespace {

ILv2Identity MakeIdentity() {
    std::string product;
    for (const char c : std::string_view(identity::kProductName)) {
        product += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    ILv2Identity result;
    result.pluginUri = std::string("https://") + identity::kVendorDomain + "/lv2/" + product;
    result.monoPluginUri = result.pluginUri + "-mono";
    result.uiUri = result.pluginUri + "#ui";
    result.stateKey = result.pluginUri + "#state";
    result.groupUri = result.pluginUri + "#";
    result.presetUri = result.pluginUri + "#preset-";
    result.name = identity::kProductName;
    result.vendor = identity::kVendorName;
    result.homepage = identity::kVendorWebAddress;
    result.email = identity::kVendorEmail;
    result.pluginClass = "DistortionPlugin";
    // LV2 reads odd numbers as development versions, so every release maps to even ones.
    result.minorVersion = 2 * (identity::kVersionMajor * 100 + identity::kVersionMinor);
    result.microVersion = 2 * identity::kVersionThird;
    // The editor's mode switch names the four modes by letter.
    result.scalePoints = {{kPresetSat, {"A", "B", "C", "D"}}};
    for (const CindermillFactoryPreset& preset : kCindermillFactoryPresets) {
        ILv2Preset lv2Preset{std::string(preset.name), {}};
        for (int i = 0; i < kNumCindermillParams; ++i) {
            lv2Preset.values.emplace_back(i, FactoryPresetPlainValue(preset, i));
        }
        result.presets.push_back(std::move(lv2Preset));
    }
    return result;
}

} // namespace

const ILv2Identity& Lv2Identity() {
    static const ILv2Identity identity = MakeIdentity();
    return identity;
}

int Lv2ChannelsOf(const char* pluginUri) {
    if (pluginUri == nullptr) {
        return 0;
    }
    if (Lv2Identity().pluginUri == pluginUri) {
        return 2;
    }
    return Lv2Identity().monoPluginUri == pluginUri ? 1 : 0;
}

} // namespace cindermill
