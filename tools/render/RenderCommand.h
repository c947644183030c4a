#pragma once
// What cindermill-render does with a parsed command line: load the module, apply the settings,
// list, render, save; every output appears complete or not at all.

#include "tools/render/RenderOptions.h"

namespace cindermill::render {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

/// Runs the command and returns the exit status. Messages go to stderr, the listing and the summary
/// to stdout (to stderr when stdout carries the audio).
int RunRender(const RenderOptions& options);

} // namespace cindermill::render
