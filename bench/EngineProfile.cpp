// A fixed amount of work for a profiler: the processing engine on one path at one factor and latency
// setting, 48 kHz, "Saturation" 50 %, stereo noise at about -12 dBFS in blocks of 512 frames. Run it
// under callgrind with --toggle-collect='*SaturatorEngine::ProcessBlock*' so that only the processing
// counts; instructions per frame are the total divided by the frames processed.
//
//   cindermill_engine_profile [path 0|1|2] [factor 2|4|8] [latency 0|1] [mode 0-3] [frames]

#include "effect/dsp/SaturatorEngine.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

int main(int argc, char** argv) {
    using cindermill::dsp::SaturatorEngine;
    const auto arg = [argc, argv](int i, long fallback) {
        return argc > i ? std::strtol(argv[i], nullptr, 10) : fallback;
    };
    const auto path = static_cast<cindermill::dsp::SimdPath>(arg(1, 1));
    const int factor = static_cast<int>(arg(2, 4));
    const auto latency = static_cast<cindermill::dsp::LatencyMode>(arg(3, 0));
    const double mode = static_cast<double>(arg(4, 2));
    const long frames = arg(5, 96000);
    if (!cindermill::dsp::SimdPathAvailable(path)) {
        std::fprintf(stderr, "this processor cannot run the path\n");
        return 1;
    }
    auto engine = std::make_unique<SaturatorEngine>(path);
    engine->SetSaturationPercent(50.0);
    engine->SetBypass(false);
    engine->Reset(48000.0);
    engine->SetMode(mode);
    if (!engine->SetOversampling(factor)) {
        std::fprintf(stderr, "the factor must be 2, 4 or 8\n");
        return 1;
    }
    engine->SetLatencyMode(latency);
    constexpr int kBlock = 512;
    std::vector<double> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> sample(-0.25, 0.25);
    for (int i = 0; i < kBlock; ++i) {
        left[static_cast<std::size_t>(i)] = sample(rng);
        right[static_cast<std::size_t>(i)] = sample(rng);
    }
    const double* inputs[2] = {left.data(), right.data()};
    double* outputs[2] = {outLeft.data(), outRight.data()};
    double check = 0.0;
    for (long done = 0; done < frames; done += kBlock) {
        engine->ProcessBlock(inputs, outputs, kBlock);
        check += outLeft[0];
    }
    std::printf("%s, %dx, %ld frames (check %g)\n", cindermill::dsp::SimdPathName(path), factor,
                (frames + kBlock - 1) / kBlock * kBlock, check);
    return 0;
}
