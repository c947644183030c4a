/*
 * Feeds the effect in blocks of at most maxBlockSize frames and keeps its output aligned with the
 * input by three counters: frames processed, frames consumed from the source and frames written.
 * Start-up silence goes first and stays outside these counters, so the main loop starts at zero
 * with the fade already over. Each later block goes through WriteInput, ProcessBlock and
 * ReadOutput in that order, then through the output meter and writer. A failure returns at once
 * with a reason, and what was already written stays with the writers.
 */
#include "tools/render/Renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace cindermill::render {

int64_t StartupFrames(double sampleRate, uint32_t latency) {
    // At 48000 Hz with a latency of 100 this gives 16800 + 2 + 100 = 16902 frames.
    return static_cast<int64_t>(std::ceil(kLongestStartupFadeSeconds * sampleRate)) + 2 +
           static_cast<int64_t>(latency);
}

bool Render(hostkit::AudioSource& source, hostkit::PluginSession& session, const RenderTargets& targets,
            RenderResult& result, std::string& error) {
    const int channels = source.Channels();
    const int blockSize = session.Config().maxBlockSize;
    const auto latency = static_cast<int64_t>(session.LatencySamples());
    result = {};
    result.latency = static_cast<uint32_t>(latency);
    result.sampleRate = source.SampleRate();

    // Samples are interleaved, so frame n starts at n * channels. The zeros matter: the start-up
    // loop sends this buffer as its silence without filling it first.
    std::vector<double> input(static_cast<std::size_t>(blockSize) * static_cast<std::size_t>(channels), 0.0);
    std::vector<double> output(input.size(), 0.0);
    const auto start = std::chrono::steady_clock::now();

    // The start-up fade runs on silence, whose output is dropped.
    for (int64_t done = 0, startup = StartupFrames(source.SampleRate(), result.latency); done < startup;) {
        const int count = static_cast<int>(std::min<int64_t>(blockSize, startup - done));
        session.WriteInput(input.data(), count);
        if (!session.ProcessBlock(count)) {
            error = "the effect failed to process a block of its start-up";
            return false;
        }
        done += count;
        result.processedFrames += count;
        if (targets.sharedProgress != nullptr) {
            targets.sharedProgress->fetch_add(count, std::memory_order_relaxed);
        }
    }

    int64_t frames = source.Frames();
    int64_t processed = 0; // frames given to the effect, flush included
    int64_t consumed = 0;  // frames read from the source
    int64_t written = 0;   // frames written to the output
    while (processed < frames + latency) {
        if (targets.stop != nullptr && targets.stop->load(std::memory_order_relaxed)) {
            error = "stopped, since another input failed (--fail-fast)";
            return false;
        }
        // The last block is cut short so that exactly latency frames follow the input's end.
        const int count = static_cast<int>(std::min<int64_t>(blockSize, frames + latency - processed));
        int64_t read = 0;
        if (consumed < frames) {
            read = source.Read(input.data(), std::min<int64_t>(count, frames - consumed), error);
            if (read < 0) {
                return false;
            }
            // Reading nothing is an error only while the source still claims more frames; a source
            // that has lowered its count to what was consumed has simply ended.
            if (read == 0 && source.Frames() > consumed) {
                error = "the input ended after " + std::to_string(consumed) + " of " +
                        std::to_string(frames) + " frames";
                return false;
            }
            consumed += read;
            // A truncated source that may end early: the output ends with it.
            frames = std::min(frames, source.Frames());
            // Only frames really read are metered and copied, not the silence added below.
            result.input.Add(input.data(), read, channels);
            if (targets.inputCopy != nullptr && !targets.inputCopy->Write(input.data(), read, error)) {
                return false;
            }
        }
        // Past the input's end the effect gets silence, which pushes its delayed output out.
        std::fill(input.begin() + read * channels, input.begin() + static_cast<int64_t>(count) * channels,
                  0.0);

        session.WriteInput(input.data(), count);
        if (!session.ProcessBlock(count)) {
            error = "the effect failed to process a block at frame " + std::to_string(processed);
            return false;
        }
        session.ReadOutput(output.data(), count);

        // Output frame p belongs to input frame p - latency.
        const int64_t skip = std::clamp<int64_t>(latency - processed, 0, count);
        // With 1000 frames, latency 100 and blocks of 512, the first block skips 100 and keeps
        // 412, the second keeps 512 and the last, of 76 frames, keeps 76: 1000 in all. A latency
        // above the block size skips whole blocks, where keep is 0.
        const int64_t keep = std::clamp<int64_t>(std::min<int64_t>(count - skip, frames - written), 0, count);
        if (keep > 0) {
            const double* aligned = output.data() + skip * channels;
            result.output.Add(aligned, keep, channels);
            if (!targets.output->Write(aligned, keep, error)) {
                return false;
            }
            written += keep;
        }
        processed += count;
        result.processedFrames += count;
        if (targets.progress != nullptr) {
            targets.progress->Update(processed);
        }
        if (targets.sharedProgress != nullptr) {
            targets.sharedProgress->fetch_add(count, std::memory_order_relaxed);
        }
    }
    result.frames = written;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}

} // namespace cindermill::render
