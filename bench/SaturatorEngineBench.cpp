// Block processing of the engine: stereo, 512-frame blocks, each mode, 44.1 and 96 kHz,
// "Saturation" 50 %. Reports nanoseconds per stereo sample (frame).

#include "effect/dsp/SaturatorEngine.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

using cindermill::dsp::SaturatorEngine;

constexpr int kBlockFrames = 512;

// The one call measured; retarget here to time another processing entry.
class BlockProcessor {
public:
    BlockProcessor(double sampleRate, int mode, double saturationPercent)
        : mEngine(std::make_unique<SaturatorEngine>()) {
        mEngine->SetInputGainDb(0.0);
        mEngine->SetOutputGainDb(0.0);
        mEngine->SetSaturationPercent(saturationPercent);
        mEngine->SetBypass(false);
        mEngine->SetMode(mode);
        mEngine->Reset(sampleRate);
    }

    void Process(const double* const* inputs, double* const* outputs, int frames) {
        mEngine->ProcessBlock(inputs, outputs, frames);
    }

private:
    std::unique_ptr<SaturatorEngine> mEngine;
};

void ProcessStereoBlocks(benchmark::State& state) {
    const auto mode = static_cast<int>(state.range(0));
    const double sampleRate = static_cast<double>(state.range(1));
    BlockProcessor processor(sampleRate, mode, 50.0);

    // The fixed seed gives every mode and rate the same noise, so their times can be compared.
    std::mt19937 rng(1);
    // Uniform noise with a peak of 0.8 has an RMS of 0.8 / sqrt(3), about 0.46 or -6.7 dBFS.
    std::uniform_real_distribution<double> sample(-0.8, 0.8);
    std::vector<double> inLeft(kBlockFrames), inRight(kBlockFrames), outLeft(kBlockFrames),
        outRight(kBlockFrames);
    for (int i = 0; i < kBlockFrames; ++i) {
        inLeft[i] = sample(rng);
        inRight[i] = sample(rng);
    }
    // Inputs and outputs are separate buffers and the engine is not reset between iterations, so
    // each one reads the same noise while the engine runs on.
    const double* inputs[2] = {inLeft.data(), inRight.data()};
    double* outputs[2] = {outLeft.data(), outRight.data()};

    for (auto _ : state) {
        processor.Process(inputs, outputs, kBlockFrames);
        // Lets the output pointer escape, so that ClobberMemory below makes the compiler keep the
        // writes behind it.
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlockFrames);
    // The rate is 512e-9 times iterations over seconds, and kInvert turns it into nanoseconds per
    // frame: a block taking 5.12 us gives 5.12e-6 / 512e-9 = 10.
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(kBlockFrames) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Makes 4 x 2 = 8 runs; the order of the lists must match range(0) and range(1) above.
BENCHMARK(ProcessStereoBlocks)
    ->ArgNames({"mode", "rate"})
    ->ArgsProduct({{0, 1, 2, 3}, {44100, 96000}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
