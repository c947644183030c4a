/*
 * Formats the figures of a finished render as four lines of text, plus a fifth when the output
 * held non-finite samples; it only reads the result and leaves the printing to the caller.
 */
#include "tools/render/Summary.h"

#include <cstdio>

namespace cindermill::render {

std::string SummaryText(const RenderResult& result, double sampleRate, int channels) {
    const double audioSeconds = static_cast<double>(result.frames) / sampleRate;
    // The effect processed the start-up and the latency flush too, which dominate a short input.
    const double processedSeconds = static_cast<double>(result.processedFrames) / sampleRate;
    // Seconds of audio processed for each second of work: 96000 processed frames at 48000 Hz in
    // 0.5 s give 2.0 / 0.5 = 4.0. A measured time of zero yields 0.0 instead of a division by
    // zero.
    const double factor = result.seconds > 0.0 ? processedSeconds / result.seconds : 0.0;
    // snprintf cuts the text to 511 characters and a terminator, so lines added to the format must
    // still fit.
    char text[512];
    std::snprintf(text, sizeof(text),
                  "frames   %lld (%.3f s at %.0f Hz, %d channel%s; latency %u frames flushed)\n"
                  "input    peak %s dBFS, RMS %s dBFS\n"
                  "output   peak %s dBFS, RMS %s dBFS\n"
                  "time     %.3f s for %lld frames processed (start-up, input, latency flush), %.1f x "
                  "realtime\n",
                  static_cast<long long>(result.frames), audioSeconds, sampleRate, channels,
                  channels == 1 ? "" : "s", result.latency, DecibelText(result.input.Peak()).c_str(),
                  DecibelText(result.input.Rms()).c_str(), DecibelText(result.output.Peak()).c_str(),
                  DecibelText(result.output.Rms()).c_str(), result.seconds,
                  static_cast<long long>(result.processedFrames), factor);
    std::string summary = text;
    if (result.output.NonFinite() > 0) {
        summary += "warning  the effect produced " + std::to_string(result.output.NonFinite()) +
                   " samples that are not finite numbers\n";
    }
    return summary;
}

} // namespace cindermill::render
