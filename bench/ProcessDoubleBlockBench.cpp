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
// EngineStages: each stage of the default chain (4x) alone on each path, in the engine's chunks of 64
// frames: the up-sampler, the band split and shapers (mode C's curve and crossover), the down-sampler.
// The three stages run in every iteration, as in the engine, but only the measured one is timed.

#include "effect/Cindermill.h"
#include "effect/dsp/FirDesign.h"
#include "effect/dsp/ModeTable.h"
#include "effect/dsp/SaturationCurves.h"
#include "effect/dsp/SaturatorEngine.h"

#include <benchmark/benchmark.h>
#include <chrono>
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

enum Stage { kUpSampler = 0, kShapers = 1, kDownSampler = 2 };

void EngineStages(benchmark::State& state) {
    using namespace cindermill::dsp;
    const auto path = static_cast<SimdPath>(state.range(0));
    const auto stage = static_cast<Stage>(state.range(1));
    if (!SimdPathAvailable(path)) {
        state.SkipWithError("this processor cannot run the path");
        return;
    }
    constexpr int kFactor = 4;
    constexpr int kChunk = 64;
    constexpr double kRate = 48000.0;
    const ProcessKernels& kernels = KernelsFor(path);
    auto up = std::make_unique<PolyphaseInterpolator>();
    auto down = std::make_unique<PolyphaseDecimator>();
    DesignInterpolator(*up, kFactor, InterpolatorCutoff(kFactor), InterpolatorLengthRequest(kFactor),
                       kWindowKaiserBesselDerived, 4.0);
    DesignDecimator(*down, kFactor, DecimatorCutoff(kFactor), DecimatorLengthRequest(kFactor),
                    kWindowKaiserBesselDerived, 4.0);
    const ModeSettings& mode = SettingsFor(SaturationMode::kC);
    BandSplitter splitter;
    splitter.Prepare(mode.mCrossoverHz, kFactor * kRate);
    auto shapers = std::make_unique<BandShaperBank>();
    // Envelope coefficients of the order the engine makes at this rate (about 1 ms and 3 ms).
    shapers->Prepare(std::exp(-2.0 / (kFactor * kRate * 0.001)), std::exp(-2.0 / (kFactor * kRate * 0.003)));
    shapers->SelectCurve(CurveNumberFromCode(mode.mCurveCode));
    ShapingSettings settings;
    for (int lane = 0; lane < ShaperLanes::kLanes; ++lane) {
        settings.mDrive[lane] = 0.5 * (lane < 2 ? mode.mLowDriveScale : mode.mHighDriveScale);
    }
    StereoBuffers buffers(kChunk);
    buffers.Noise();
    std::vector<double> input(2 * kChunk);
    for (int i = 0; i < kChunk; ++i) {
        input[static_cast<std::size_t>(2 * i)] = buffers.inLeft[static_cast<std::size_t>(i)];
        input[static_cast<std::size_t>(2 * i + 1)] = buffers.inRight[static_cast<std::size_t>(i)];
    }
    std::vector<OversampledFrame> upsampled(kChunk);
    std::vector<OversampledFrame> shaped(kChunk);
    std::vector<double> output(2 * kChunk);
    for (auto _ : state) {
        std::chrono::steady_clock::duration spent{};
        auto start = std::chrono::steady_clock::now();
        up->Process(input.data(), upsampled[0].mSamples, kChunk, kFactor, kernels);
        if (stage == kUpSampler) {
            spent = std::chrono::steady_clock::now() - start;
        }
        start = std::chrono::steady_clock::now();
        shapers->Process(splitter.Lanes(), settings, upsampled.data(), shaped.data(), kChunk, kernels);
        if (stage == kShapers) {
            spent = std::chrono::steady_clock::now() - start;
        }
        start = std::chrono::steady_clock::now();
        down->Process(shaped[0].mSamples, output.data(), kChunk, kFactor, kernels);
        if (stage == kDownSampler) {
            spent = std::chrono::steady_clock::now() - start;
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
    ReportPerFrame(state, kChunk);
    static const char* const kStageNames[] = {"up-sampler", "shapers", "down-sampler"};
    state.SetLabel(std::string(SimdPathName(path)) + " " + kStageNames[stage]);
}

BENCHMARK(EngineStages)
    ->ArgNames({"path", "stage"})
    ->ArgsProduct({{0, 1, 2}, {kUpSampler, kShapers, kDownSampler}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
