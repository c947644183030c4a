// Benchmarks of the editor's drawing at a scale: a whole frame (every control over the background, as
// after opening or resizing), one knob's area (a drag or automation), and a change of scale (the images
// made for it and the draw bitmap).
#include "editor/headless/IGraphicsHeadless.h"
#include "effect/Cindermill.h"
#include "effect/CindermillEditor.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace cindermill {
namespace {

IGraphicsHeadless& EditorOf(CindermillCore& effect, double scale) {
    auto& graphics = *dynamic_cast<IGraphicsHeadless*>(effect.GetEditor());
    graphics.SetScale(scale);
    graphics.OpenEditorWindow(nullptr);
    graphics.RunTimerTick();
    return graphics;
}

double ScaleOf(const benchmark::State& state) {
    return static_cast<double>(state.range(0)) / 100.0;
}

void BM_WholeFrame(benchmark::State& state) {
    CindermillCore effect{&BuildCindermillEditor};
    IGraphicsHeadless& graphics = EditorOf(effect, ScaleOf(state));
    for (auto _ : state) {
        graphics.ClearPaintedAreas();
        graphics.MarkAllControlsDirty();
        graphics.RunTimerTick();
    }
    state.counters["pixels"] = static_cast<double>(graphics.WindowWidth()) * graphics.WindowHeight();
}

void BM_OneKnob(benchmark::State& state) {
    CindermillCore effect{&BuildCindermillEditor};
    IGraphicsHeadless& graphics = EditorOf(effect, ScaleOf(state));
    double value = 0.0;
    for (auto _ : state) {
        value = value < 1.0 ? value + 0.01 : 0.0;
        effect.GetParam(2)->SetFromNormalized(value);
        graphics.SetControlsFromParameter(2, value, true);
        graphics.ClearPaintedAreas();
        graphics.RunTimerTick();
    }
}

// A frame while audio plays: both meters and the curve's dot move (the levels step through 40 dB), nothing
// else changes. It should cost no more than one knob's frame at the same scale.
void BM_MetersMoving(benchmark::State& state) {
    CindermillCore effect{&BuildCindermillEditor};
    IGraphicsHeadless& graphics = EditorOf(effect, ScaleOf(state));
    effect.GetParam(2)->SetFromNormalized(0.5); // a bent curve
    graphics.RunTimerTick();
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 40;
        dsp::LevelPublication::Side side;
        for (int c = 0; c < dsp::LevelMeter::kChannels; ++c) {
            side.peak[c] = static_cast<float>(std::pow(10.0, -(step + c) / 20.0));
            side.rms[c] = side.peak[c] * 0.5f;
        }
        effect.Effect().Levels().Set(side, side);
        graphics.ClearPaintedAreas();
        graphics.RunTimerTick();
    }
}

void BM_ChangeScale(benchmark::State& state) {
    CindermillCore effect{&BuildCindermillEditor};
    IGraphicsHeadless& graphics = EditorOf(effect, 1.0);
    const double scale = ScaleOf(state);
    for (auto _ : state) {
        graphics.SetScale(scale);
        graphics.SetScale(1.0);
    }
}

BENCHMARK(BM_WholeFrame)->Arg(100)->Arg(150)->Arg(200)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneKnob)->Arg(100)->Arg(150)->Arg(200)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MetersMoving)->Arg(100)->Arg(150)->Arg(200)->Arg(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChangeScale)->Arg(125)->Arg(150)->Arg(200)->Arg(250)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace cindermill

BENCHMARK_MAIN();
