#pragma once
// The lines printed after a render: levels in and out, time taken and realtime factor.

#include "tools/render/Renderer.h"

#include <string>

namespace cindermill::render {

/// sampleRate: the rate of the rendered audio.
[[nodiscard]] std::string SummaryText(const RenderResult& result, double sampleRate, int channels);

} // namespace cindermill::render
