#pragma once
// How the effect's one class is registered with hosts.

#include "vst3/sdk/PluginFactory.h"

namespace cindermill {

// The processor class identifier: two fixed words, then the maker code "Krel" and the plug-in code
// "1V3i", each packed with its first character most significant.
inline constexpr vst3::Uid kProcessorClassId{0xF2AEE70D, 0x00DE4F4E, 0x4B72656C, 0x31563369};

inline constexpr const char* kPluginName = "Cindermill";
inline constexpr const char* kPluginSubCategories = "Fx|Distortion";
inline constexpr const char* kPluginVersion = "1.0.3";
inline constexpr const char* kPluginSdkVersion = "VST 3.6.0";

} // namespace cindermill
