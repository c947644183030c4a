#pragma once
// The command line and the work of cindermill-preset.

#include "tools/hostkit/OptionParser.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cindermill::preset {

inline constexpr int kPresetExitFailure = 1;
inline constexpr int kPresetExitUsage = 2;

enum class PresetForm {
    kVstPreset, // a VST 3 preset file
    kState,     // the bytes a host keeps in its project (80 since 1.1; 48 in 1.0)
    kText,      // one line of preset text, as the editor's preset button writes it
};

/// The one line of usage shown with a syntax error.
inline constexpr std::string_view kPresetUsage = "cindermill-preset INPUT|--factory NAME -o OUTPUT [--to "
                                                 "FORM] [--name NAME] | --write-factory FOLDER | --list";

struct PresetOptions {
    std::string input;
    std::string output;
    /// The output's form; unset: from the output's extension (.vstpreset, .state, .txt), text for "-".
    std::optional<PresetForm> to;
    /// The preset's name; empty: the input's.
    std::string name;
    /// The factory preset of this name is the input.
    std::string factoryPreset;
    /// Write the factory presets into this folder instead.
    std::string factoryFolder;
    /// Print the factory presets' names.
    bool list = false;
};

hostkit::ParseOutcome ParsePresetCommandLine(std::span<const char* const> arguments, PresetOptions& options,
                                             std::string& error);
[[nodiscard]] std::string PresetUsage();
/// Returns the exit status; messages go to stderr.
int RunPreset(const PresetOptions& options);

/// The form a file's bytes are in: 'VST3' first is a preset file, bytes that are not text a state,
/// anything else preset text.
[[nodiscard]] PresetForm FormOfBytes(std::span<const unsigned char> bytes);
/// The form an output's name asks for (.vstpreset, .state, .txt in any case); unset for another name.
[[nodiscard]] std::optional<PresetForm> FormOfName(const std::string& path);

} // namespace cindermill::preset
