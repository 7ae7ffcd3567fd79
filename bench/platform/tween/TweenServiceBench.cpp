#include "platform/tween/TweenService.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace ps {
namespace {

// 500 float tweens running at once, one Update per frame. Goal: <= 15 us per frame.
// mixed_curves:0 uses OutQuad for all; mixed_curves:1 cycles through every curve (sine, pow).
void BM_TweenService_500FloatTweensPerFrame(benchmark::State& state) {
    constexpr int kTweens = 500;
    std::vector<float> values(kTweens, 0.0f);
    TweenService tweens;
    for (int i = 0; i < kTweens; ++i) {
        float* v = &values[i];
        // Long enough never to finish during the run; a spread of curves.
        tweens.TweenFloat([v] { return *v; }, [v](float x) { *v = x; }, 100.0f, 1.0e6f)
            .SetEase(state.range(0) ? static_cast<Ease>(i % kEaseCount) : Ease::OutQuad);
    }
    tweens.Update(0.0f, 0.0f);  // read every start value
    for (auto _ : state) {
        tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["tweens"] = static_cast<double>(tweens.Count());
    state.counters["goal_us_per_frame"] = 15.0;
    state.SetLabel("goal <= 15 us per frame");
}
BENCHMARK(BM_TweenService_500FloatTweensPerFrame)->ArgName("mixed_curves")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ps
