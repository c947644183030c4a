// The effect's ProcessDoubleBlock: stereo, 512-frame blocks, each mode, 44.1 and 96 kHz,
// "Saturation" 50 %. Reports the time per stereo sample (frame) as the counter "per_sample".

#include "effect/Cindermill.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

using cindermill::Cindermill;

constexpr int kBlockFrames = 512;

// The one call measured: an effect set up as a host leaves it (preset 0 recalled, rate set), then
// given the mode and saturation through its parameters.
class BlockProcessor {
public:
    BlockProcessor(double sampleRate, int mode, double saturationPercent)
        : mEffect(std::make_unique<Cindermill>()) {
        mEffect->RecallPreset(0);
        mEffect->SetSampleRate(sampleRate);
        mEffect->SetMaxBlockSize(kBlockFrames);
        mEffect->OnReset();
        SetParameter(cindermill::kSaturation, saturationPercent);
        SetParameter(cindermill::kPresetSat, mode);
    }

    void Process(const double* const* inputs, double* const* outputs, int frames) {
        mEffect->ProcessDoubleBlock(inputs, outputs, frames);
    }

private:
    void SetParameter(int index, double plain) {
        mEffect->GetParam(index)->SetValue(plain);
        mEffect->OnParameterChanged(index);
    }

    std::unique_ptr<Cindermill> mEffect;
};

void ProcessStereoBlocks(benchmark::State& state) {
    const auto mode = static_cast<int>(state.range(0));
    const double sampleRate = static_cast<double>(state.range(1));
    BlockProcessor processor(sampleRate, mode, 50.0);

    std::mt19937 rng(1);
    std::uniform_real_distribution<double> sample(-0.8, 0.8);
    std::vector<double> inLeft(kBlockFrames), inRight(kBlockFrames), outLeft(kBlockFrames),
        outRight(kBlockFrames);
    for (int i = 0; i < kBlockFrames; ++i) {
        inLeft[i] = sample(rng);
        inRight[i] = sample(rng);
    }
    const double* inputs[2] = {inLeft.data(), inRight.data()};
    double* outputs[2] = {outLeft.data(), outRight.data()};

    for (auto _ : state) {
        processor.Process(inputs, outputs, kBlockFrames);
        benchmark::DoNotOptimize(outLeft.data());
        benchmark::DoNotOptimize(outRight.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlockFrames);
    // Seconds per stereo sample, printed with an SI prefix (for example 350n for 350 ns).
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(kBlockFrames),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(ProcessStereoBlocks)
    ->ArgNames({"mode", "rate"})
    ->ArgsProduct({{0, 1, 2, 3}, {44100, 96000}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
