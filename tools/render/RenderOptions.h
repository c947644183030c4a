#pragma once
// Everything the command line of cindermill-render can ask for.

#include "tools/hostkit/ParameterAssignment.h"
#include "tools/hostkit/PluginSession.h"
#include "tools/hostkit/SignalGenerator.h"
#include "tools/render/AudioFileFormat.h"

#include <optional>
#include <string>
#include <vector>

namespace cindermill::render {

struct RenderOptions {
    bool list = false;

    /// Module path; empty: the default module.
    std::string plugin;

    /// The input file, the first of inputs.
    std::string input;
    /// Every input given: files, or folders whose audio files are rendered. More than one, a folder, or
    /// an --output that is a folder makes a batch.
    std::vector<std::string> inputs;
    std::string output;
    /// Also write the (read or generated) input, in the output's format.
    std::string saveInput;
    std::optional<hostkit::SignalSettings> generate;
    OutputFormatRequest outputFormat;

    int blockSize = 512;
    /// Sample size handed to the effect; unset: 64-bit for 32-bit PCM and 64-bit float inputs (so that
    /// the host bypass is lossless), 32-bit otherwise.
    std::optional<hostkit::SampleSize> sampleSize;
    bool hostBypass = false;
    /// Render a truncated input (one that holds fewer frames than its header claims) instead of failing.
    bool allowTruncated = false;

    std::vector<hostkit::ParameterAssignment> assignments;
    std::optional<int> preset;
    /// A preset file of the effect, by name (its file's name without .vstpreset), found where hosts look.
    std::string presetName;
    std::string loadState;
    std::string saveState;
    /// Also write the state as a VST 3 preset file.
    std::string savePreset;

    /// Workers of a batch; 0: one per processor core.
    int jobs = 0;
    /// A batch stops at the first input that fails.
    bool failFast = false;

    /// Progress bar on a terminal; false never shows it.
    bool progress = true;
    bool quiet = false;
};

} // namespace cindermill::render
