#pragma once
// Batches of cindermill-render: several inputs (or the audio files of folders) rendered into one output
// folder by several workers at once, each file by an effect of its own, exactly as it would be rendered
// alone.

#include "tools/render/RenderOptions.h"

#include <string>
#include <vector>

namespace cindermill::render {

/// Whether the command line asks for a batch: several inputs, an input folder, or an output folder.
[[nodiscard]] bool IsBatch(const RenderOptions& options);

/// The files a batch renders: the inputs in order, each folder replaced by its audio files (.wav,
/// .flac, .aif, .aiff in any case; not hidden ones, not those of subfolders) sorted by name. False with
/// a reason when a folder cannot be read.
bool ExpandBatchInputs(const std::vector<std::string>& inputs, std::vector<std::string>& files,
                       std::string& error);

/// Where a batch writes the output of input: the input's file name in folder, with the extension of
/// the requested container when one is requested and the name says another.
[[nodiscard]] std::string BatchOutputPath(const std::string& input, const std::string& folder,
                                          const OutputFormatRequest& request);

/// Renders the batch and returns the exit status: 0 when every file was rendered.
int RunBatch(const RenderOptions& options);

} // namespace cindermill::render
