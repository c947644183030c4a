#pragma once
// The command line and the work of cindermill-preset.

#include <optional>
#include <span>
#include <string>

namespace cindermill::preset {

inline constexpr int kPresetExitFailure = 1;
inline constexpr int kPresetExitUsage = 2;

enum class PresetForm {
    kVstPreset, // a VST 3 preset file
    kState,     // the bytes a host keeps in its project (80 since 1.1; 48 in 1.0)
    kText,      // one line of preset text, as the editor's preset button writes it
};

struct PresetOptions {
    bool help = false;
    std::string input;
    std::string output;
    /// The output's form; unset: from the output's extension (.vstpreset, .state, .txt), text for "-".
    std::optional<PresetForm> to;
    /// The preset's name; empty: the input's.
    std::string name;
    /// Write the factory presets into this folder instead.
    std::string factoryFolder;
};

bool ParsePresetCommandLine(std::span<const char* const> arguments, PresetOptions& options,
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
