// Benchmarks of the effect's block processing; every one reports the time per stereo frame as the
// counter "per_frame".
//
// ProcessStereoBlocks: the effect's ProcessDoubleBlock, set up as a host leaves it: stereo noise,
// 512-frame blocks, each mode, 44.1 and 96 kHz, "Saturation" 50 %.
// EnginePaths: the processing engine alone on each instruction-set path this machine runs, 48 kHz,
// mode C unless stated, "Saturation" 50 %, for noise, silence and a decaying impulse (denormal
// decays), and for blocks of 32 and 1024 frames.
// EngineFactors: the engine on each path at each oversampling factor and latency setting, 48 kHz,
// mode C, "Saturation" 50 %, noise, blocks of 512 frames.

#include "effect/Cindermill.h"
#include "effect/dsp/SaturatorEngine.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <random>
#include <vector>

namespace {

using cindermill::CindermillCore;
using cindermill::dsp::SaturatorEngine;
using cindermill::dsp::SimdPath;

constexpr int kBlockFrames = 512;

// The one call measured: an effect set up as a host leaves it (preset 0 recalled, rate set), then
// given the mode and saturation through its parameters.
class BlockProcessor {
public:
    BlockProcessor(double sampleRate, int mode, double saturationPercent)
        : mEffect(std::make_unique<CindermillCore>()) {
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

    std::unique_ptr<CindermillCore> mEffect;
};

struct StereoBuffers {
    explicit StereoBuffers(int frames)
        : inLeft(frames), inRight(frames), outLeft(frames),
          outRight(frames), inputs{inLeft.data(), inRight.data()}, outputs{outLeft.data(), outRight.data()} {}

    void Noise() {
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> sample(-0.25, 0.25); // about -12 dBFS RMS
        for (std::size_t i = 0; i < inLeft.size(); ++i) {
            inLeft[i] = sample(rng);
            inRight[i] = sample(rng);
        }
    }

    std::vector<double> inLeft, inRight, outLeft, outRight;
    const double* inputs[2];
    double* outputs[2];
};

void ReportPerFrame(benchmark::State& state, int frames) {
    state.SetItemsProcessed(state.iterations() * frames);
    // Seconds per stereo frame, printed with an SI prefix (for example 35n for 35 ns).
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(frames),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ProcessStereoBlocks(benchmark::State& state) {
    const auto mode = static_cast<int>(state.range(0));
    const double sampleRate = static_cast<double>(state.range(1));
    BlockProcessor processor(sampleRate, mode, 50.0);
    StereoBuffers buffers(kBlockFrames);
    buffers.Noise();
    for (auto _ : state) {
        processor.Process(buffers.inputs, buffers.outputs, kBlockFrames);
        benchmark::DoNotOptimize(buffers.outLeft.data());
        benchmark::DoNotOptimize(buffers.outRight.data());
        benchmark::ClobberMemory();
    }
    ReportPerFrame(state, kBlockFrames);
}

BENCHMARK(ProcessStereoBlocks)
    ->ArgNames({"mode", "rate"})
    ->ArgsProduct({{0, 1, 2, 3}, {44100, 96000}})
    ->Unit(benchmark::kMicrosecond);

enum Signal { kNoise = 0, kSilence = 1, kDecay = 2 };

void EnginePaths(benchmark::State& state) {
    const auto path = static_cast<SimdPath>(state.range(0));
    const auto mode = static_cast<double>(state.range(1));
    const auto block = static_cast<int>(state.range(2));
    const auto signal = static_cast<Signal>(state.range(3));
    if (!cindermill::dsp::SimdPathAvailable(path)) {
        state.SkipWithError("this processor cannot run the path");
        return;
    }
    auto engine = std::make_unique<SaturatorEngine>(path);
    engine->SetSaturationPercent(50.0);
    engine->SetBypass(false);
    engine->Reset(48000.0);
    engine->SetMode(mode);
    StereoBuffers buffers(block);
    if (signal == kNoise) {
        buffers.Noise();
    } else if (signal == kDecay) {
        // One loud block; what follows is silence while the filters and envelopes decay.
        StereoBuffers loud(block);
        loud.Noise();
        engine->ProcessBlock(loud.inputs, loud.outputs, block);
    }
    for (auto _ : state) {
        engine->ProcessBlock(buffers.inputs, buffers.outputs, block);
        benchmark::DoNotOptimize(buffers.outLeft.data());
        benchmark::ClobberMemory();
    }
    ReportPerFrame(state, block);
    state.SetLabel(cindermill::dsp::SimdPathName(path));
}

void EnginePathArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"path", "mode", "block", "signal"});
    for (int path = 0; path < cindermill::dsp::kSimdPathCount; ++path) {
        for (int mode = 0; mode < 4; ++mode) {
            b->Args({path, mode, 512, kNoise});
        }
        b->Args({path, 2, 32, kNoise});
        b->Args({path, 2, 1024, kNoise});
        b->Args({path, 2, 512, kSilence});
        b->Args({path, 2, 512, kDecay});
    }
}

BENCHMARK(EnginePaths)->Apply(EnginePathArguments)->Unit(benchmark::kMicrosecond);

void EngineFactors(benchmark::State& state) {
    const auto path = static_cast<SimdPath>(state.range(0));
    const auto factor = static_cast<int>(state.range(1));
    const auto latency = static_cast<cindermill::dsp::LatencyMode>(state.range(2));
    if (!cindermill::dsp::SimdPathAvailable(path)) {
        state.SkipWithError("this processor cannot run the path");
        return;
    }
    auto engine = std::make_unique<SaturatorEngine>(path);
    engine->SetSaturationPercent(50.0);
    engine->SetBypass(false);
    engine->Reset(48000.0);
    engine->SetMode(2.0);
    engine->SetOversampling(factor);
    engine->SetLatencyMode(latency);
    StereoBuffers buffers(kBlockFrames);
    buffers.Noise();
    for (auto _ : state) {
        engine->ProcessBlock(buffers.inputs, buffers.outputs, kBlockFrames);
        benchmark::DoNotOptimize(buffers.outLeft.data());
        benchmark::ClobberMemory();
    }
    ReportPerFrame(state, kBlockFrames);
    state.SetLabel(cindermill::dsp::SimdPathName(path));
}

BENCHMARK(EngineFactors)
    ->ArgNames({"path", "factor", "latency"})
    ->ArgsProduct({{0, 1, 2}, {2, 4, 8}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
