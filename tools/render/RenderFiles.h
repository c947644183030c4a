#pragma once
// The files of one render beyond its audio: the checks that no written file replaces a read one or
// another written one, and the reading of a state file.

#include "tools/render/RenderOptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cindermill::render {

/// Every file the command writes (--output, --save-input, --save-state, --save-preset) differs from every
/// file it reads (the input, the --load-state file, the module's library at modulePath) and from each other,
/// however the paths are spelled and whatever links lead to them. False with a reason naming both.
bool CheckWrittenPaths(const RenderOptions& options, const std::string& modulePath, std::string& error);

/// Reads a state saved with --save-state: any readable file that is not a folder (a device or a FIFO
/// too), of at most a mebibyte. False with a reason otherwise.
bool ReadStateFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

} // namespace cindermill::render
