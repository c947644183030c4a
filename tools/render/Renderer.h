#pragma once
// The processing loop: reads the source block by block, runs each block through the effect and
// writes the output so that it lines up with the input. The effect's latency is flushed with
// silence at the end and the same number of frames is dropped at the start, so the output has
// exactly the input's length. Buffers are allocated once, before the first block.

#include "tools/hostkit/AudioSource.h"
#include "tools/hostkit/PluginSession.h"
#include "tools/render/AudioFileWriter.h"
#include "tools/render/LevelMeter.h"
#include "tools/render/ProgressBar.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace cindermill::render {

struct RenderResult {
    int64_t frames = 0;
    uint32_t latency = 0;
    LevelMeter input;
    LevelMeter output;
    /// Wall-clock time of the loop (reading, processing, writing).
    double seconds = 0.0;
};

struct RenderTargets {
    AudioFileWriter* output = nullptr;
    /// Receives the input frames too, when not null.
    AudioFileWriter* inputCopy = nullptr;
    ProgressBar* progress = nullptr;
    /// Set (by a signal handler) to stop early; the render then fails.
    const std::atomic<bool>* interrupted = nullptr;
};

/// session must be configured for the source's rate and channel count. False with a reason when
/// reading, processing or writing fails or the render is interrupted.
bool Render(hostkit::AudioSource& source, hostkit::PluginSession& session, const RenderTargets& targets,
            RenderResult& result, std::string& error);

} // namespace cindermill::render
