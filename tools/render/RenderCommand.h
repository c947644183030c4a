#pragma once
// What cindermill-render does with a parsed command line: load the module, apply the settings,
// list, render, save; every output appears complete or not at all.

#include "tools/render/RenderOptions.h"

#include <atomic>

namespace cindermill::render {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

/// Runs the command and returns the exit status. Messages go to stderr, the listing and the summary
/// to stdout. interrupted (may be null) stops a render early.
int RunRender(const RenderOptions& options, const std::atomic<bool>* interrupted);

} // namespace cindermill::render
