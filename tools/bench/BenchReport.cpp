/*
 * Turns finished measurements into two texts, an aligned table and a JSON document, from the same
 * context and result list. Both report functions dereference the context's options pointer at
 * once, so it must be set before either is called. A non-empty otherModule in the context switches
 * on the comparison in headers, rows and JSON keys alike, which keeps columns and keys uniform
 * over the whole report. Medians and real-time factors are taken as stored; the lowest and highest
 * run and the speed ratio are worked out here.
 */
#include "tools/bench/BenchReport.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace cindermill::bench {

namespace {

// The result holds at most 255 characters, since vsnprintf cuts longer text and still terminates
// it. The attribute makes the compiler check the arguments against the format string.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...) {
    char text[256];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof(text), format, values);
    va_end(values);
    return text;
}

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            // The cast in the next test matters where char is signed: a UTF-8 byte of 0x80 or
            // above would be negative there and be taken for a control character.
            quoted += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            quoted += Format("\\u%04x", static_cast<unsigned>(c));
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

int Bits(hostkit::SampleSize size) {
    return size == hostkit::SampleSize::k64 ? 64 : 32;
}

// Mode 0 gives A and mode 3 gives D.
char ModeLetter(int mode) {
    return static_cast<char>('A' + mode);
}

// With 20 ns for the effect and 30 ns for the other the ratio is 1.5. A median of zero gives 0
// instead of a division by zero, which JSON could not express.
double SpeedRatio(const BenchResult& r) {
    return r.medianNsPerFrame > 0.0 ? r.otherMedianNsPerFrame / r.medianNsPerFrame : 0.0;
}

} // namespace

std::string ComparisonText(double nsPerFrame, double otherNsPerFrame) {
    // The negated comparisons reject NaN as well as zero and negative times.
    if (!(nsPerFrame > 0.0) || !(otherNsPerFrame > 0.0)) {
        return "-";
    }
    // The larger time is divided by the smaller, so the figure is at least 1: 20 ns against 30 ns
    // reads "1.50 times faster", 30 against 20 "1.50 times slower", and equal times "1.00 times
    // faster".
    return otherNsPerFrame >= nsPerFrame ? Format("%.2f times faster", otherNsPerFrame / nsPerFrame)
                                         : Format("%.2f times slower", nsPerFrame / otherNsPerFrame);
}

std::string BenchTable(const BenchContext& context, const std::vector<BenchResult>& results) {
    const BenchOptions& options = *context.options;
    std::string out = "module " + context.module + "\n";
    out += "instruction set " + context.instructionSet + "\n";
    std::string further;
    for (const hostkit::ParameterAssignment& assignment : options.assignments) {
        // The leading comma lets the settings continue the list of conditions in the line below.
        further += ", " + assignment.name + " " + assignment.value;
    }
    out += Format(
        "%d repetitions of %.3g s of stereo noise per row, Saturation %.0f %%%s%s%s; median shown\n\n",
        options.repetitions, options.seconds, options.saturation,
        options.hostBypass ? ", host bypass on" : "",
        options.automation ? ", Out Gain and Saturation automated in every block" : "", further.c_str());
    const bool comparing = !context.otherModule.empty();
    if (comparing) {
        out += "compared with " + context.otherPlugin + " (" + context.otherFormat + ", " +
               context.otherModule +
               ") at its own defaults, its repetitions alternating with the effect's\n\n";
        out += "mode  over  latency  bits   rate Hz  block   ns/sample   realtime x   other ns/sample  "
               "the effect is       (min .. max ns/sample)\n";
    } else {
        out +=
            "mode  over  latency  bits   rate Hz  block   ns/sample   realtime x   (min .. max ns/sample)\n";
    }
    for (const BenchResult& r : results) {
        // Seeding both ends with the first run keeps the range right whatever its values; a result
        // without runs shows 0.0 for both.
        double low = r.nsPerFrame.empty() ? 0.0 : r.nsPerFrame.front();
        double high = low;
        for (const double value : r.nsPerFrame) {
            low = std::min(low, value);
            high = std::max(high, value);
        }
        // The field widths here and in the comparison column below follow the header texts above,
        // so a change to one needs the same change in the other.
        out += Format("%d (%c)  %-4s  %-7s  %2d  %8.0f  %5d  %10.1f  %11.1f   ", r.benchCase.mode,
                      ModeLetter(r.benchCase.mode), OversamplingText(r.benchCase.oversampling).c_str(),
                      LatencyText(r.benchCase.minimumLatency), Bits(r.benchCase.sampleSize),
                      r.benchCase.sampleRate, r.benchCase.blockSize, r.medianNsPerFrame, r.realtimeFactor);
        if (comparing) {
            out += Format("%15.1f  %-18s  ", r.otherMedianNsPerFrame,
                          ComparisonText(r.medianNsPerFrame, r.otherMedianNsPerFrame).c_str());
        }
        out += Format("(%.1f .. %.1f)\n", low, high);
    }
    out += Format("\n%zu combinations in %.1f s\n", results.size(), context.totalSeconds);
    return out;
}

std::string BenchJson(const BenchContext& context, const std::vector<BenchResult>& results) {
    const BenchOptions& options = *context.options;
    std::string out = "{\n";
    out += "  \"tool\": \"cindermill-bench\",\n";
    out += "  \"module\": " + JsonString(context.module) + ",\n";
    out += "  \"instruction_set\": " + JsonString(context.instructionSet) + ",\n";
    out += std::string("  \"quick\": ") + (options.quick ? "true" : "false") + ",\n";
    out += Format("  \"repetitions\": %d,\n", options.repetitions);
    // Seventeen significant digits let a reader recover the exact double.
    out += Format("  \"seconds_per_repetition\": %.17g,\n", options.seconds);
    out += Format("  \"saturation\": %.17g,\n", options.saturation);
    out += std::string("  \"host_bypass\": ") + (options.hostBypass ? "true" : "false") + ",\n";
    out += std::string("  \"automation\": ") + (options.automation ? "true" : "false") + ",\n";
    out += "  \"settings\": {";
    for (std::size_t k = 0; k < options.assignments.size(); ++k) {
        out += (k == 0 ? "" : ", ") + JsonString(options.assignments[k].name) + ": " +
               JsonString(options.assignments[k].value);
    }
    out += "},\n";
    if (!context.otherModule.empty()) {
        out += "  \"compare\": {\"module\": " + JsonString(context.otherModule) +
               ", \"plugin\": " + JsonString(context.otherPlugin) +
               ", \"format\": " + JsonString(context.otherFormat) + "},\n";
    }
    out += Format("  \"total_seconds\": %.6f,\n", context.totalSeconds);
    out += "  \"results\": [";
    for (std::size_t i = 0; i < results.size(); ++i) {
        const BenchResult& r = results[i];
        // The separator goes before an entry, not after it, so no comma trails the last one, and
        // an empty list still closes as valid JSON.
        out += i == 0 ? "\n" : ",\n";
        out += Format("    {\"mode\": %d, \"oversampling\": %d, \"latency\": \"%s\", \"precision\": %d, "
                      "\"sample_rate\": %.0f, \"block_size\": %d, "
                      "\"frames_per_run\": %lld, \"ns_per_sample\": %.6g, \"realtime_factor\": %.6g, "
                      "\"ns_per_sample_runs\": [",
                      r.benchCase.mode, r.benchCase.oversampling, LatencyText(r.benchCase.minimumLatency),
                      Bits(r.benchCase.sampleSize), r.benchCase.sampleRate, r.benchCase.blockSize,
                      static_cast<long long>(r.framesPerRun), r.medianNsPerFrame, r.realtimeFactor);
        for (std::size_t run = 0; run < r.nsPerFrame.size(); ++run) {
            out += Format(run == 0 ? "%.6g" : ", %.6g", r.nsPerFrame[run]);
        }
        out += "]";
        if (!context.otherModule.empty()) {
            out += Format(", \"compare_ns_per_sample\": %.6g, \"speed_ratio\": %.6g, "
                          "\"compare_ns_per_sample_runs\": [",
                          r.otherMedianNsPerFrame, SpeedRatio(r));
            for (std::size_t run = 0; run < r.otherNsPerFrame.size(); ++run) {
                out += Format(run == 0 ? "%.6g" : ", %.6g", r.otherNsPerFrame[run]);
            }
            out += "]";
        }
        out += "}";
    }
    out += "\n  ]\n}\n";
    return out;
}

} // namespace cindermill::bench
