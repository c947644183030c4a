#pragma once
// The processing loop: runs the effect through its start-up fade on silence, then reads the source
// block by block, runs each block through the effect and writes the output so that it lines up with
// the input. The effect's latency is flushed with silence at the end and the same number of frames is
// dropped at the start, so the output has exactly the input's length. Buffers are allocated once,
// before the first block.

#include "tools/hostkit/AudioSource.h"
#include "tools/hostkit/PluginSession.h"
#include "tools/render/AudioFileWriter.h"
#include "tools/render/LevelMeter.h"
#include "tools/render/ProgressBar.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace cindermill::render {

/// The longest fade-in the effect starts when it is set up, a bypass changes or a state (a preset) is
/// loaded, in seconds.
inline constexpr double kLongestStartupFadeSeconds = 0.35;

/// Frames of silence that take the effect through any start-up fade before the first input frame:
/// the longest fade plus the latency, and two frames for the fade's last steps. Silence in gives
/// silence out and leaves the effect's filters as they were, so this only ends the fade.
[[nodiscard]] int64_t StartupFrames(double sampleRate, uint32_t latency);

struct RenderResult {
    int64_t frames = 0;
    double sampleRate = 0.0;
    uint32_t latency = 0;
    /// Every frame the effect processed: start-up, input and latency flush.
    int64_t processedFrames = 0;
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
    /// A batch's count of processed frames, which every block adds to, when not null.
    std::atomic<int64_t>* sharedProgress = nullptr;
    /// Raised when the render is to stop (another file of a batch failed); null: never.
    const std::atomic<bool>* stop = nullptr;
};

/// session must be configured for the source's rate and channel count. A source that ends early
/// (a truncated file allowed to be rendered) ends the output there. False with a reason when reading,
/// processing or writing fails.
bool Render(hostkit::AudioSource& source, hostkit::PluginSession& session, const RenderTargets& targets,
            RenderResult& result, std::string& error);

} // namespace cindermill::render
