// Off-screen navigation figure: one NavigationManager frame pass (onTick: visibility pass
// through the main camera, stable sort by distance to the player, enable / disable pass) over 80
// markers that are all off screen, so nothing stops the pass early. "Still" keeps the player in
// place (the list stays sorted); "Moving" swaps the player between two far-apart spots every
// pass so the order changes each time. Goal: <= 8 us per pass.
#include <benchmark/benchmark.h>

#include <cmath>

#include "markers/NavigationManager.h"
#include "markers/RegisterMarkerTypes.h"
#include "platform/core/Device.h"
#include "platform/core/StaticState.h"
#include "platform/render/Camera.h"
#include "platform/render/OffscreenIndicator.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/Engine.h"

using namespace ps;

namespace {

constexpr int kMarkers = 80;
constexpr double kGoalUs = 8.0;

void NavigationPass(benchmark::State& state, bool moving) {
    StaticState::ResetAll();
    RegisterRenderTypes();
    RegisterMarkerTypes();
    Device::SetScreen(540, 960, 160);
    {
        Engine engine;
        SceneObject& cam = engine.CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        SceneObject& player = engine.CreateObject("Player");
        auto& manager = engine.CreateObject("Navigation").AddComponent<NavigationManager>();
        manager._player = &player;
        // A ring of props around the camera, all outside its view (sideways or behind).
        for (int i = 0; i < kMarkers; ++i) {
            const float angle =
                0.9f + 4.5f * static_cast<float>(i) / kMarkers;  // skips the view cone
            SceneObject& prop = engine.CreateObject("Prop");
            prop.SetPosition({30.0f * std::sin(angle), 0.0f, 30.0f * std::cos(angle)});
            auto& marker = prop.AddComponent<OffscreenIndicator>();
            marker.SetEnabled(false);
            manager.AddTarget(&marker);
        }
        engine.Frame(1.0 / 60.0);
        int pass = 0;
        for (auto _ : state) {
            if (moving) player.SetPosition((++pass & 1) ? Vec3(25, 0, 0) : Vec3(-25, 0, 0));
            manager.onTick();
            benchmark::DoNotOptimize(manager._targets.front());
        }
        int lit = 0;
        for (const auto& m : manager._targets) lit += m->enabled() ? 1 : 0;
        if (lit != 1) state.SkipWithError("expected exactly one lit marker");
    }
    state.counters["goal_us"] = kGoalUs;
    state.counters["markers"] = kMarkers;
    state.SetLabel("time per pass vs goal <= 8 us");
    StaticState::ResetAll();
}

void BM_NavigationPass_Still(benchmark::State& state) {
    NavigationPass(state, false);
}
void BM_NavigationPass_Moving(benchmark::State& state) {
    NavigationPass(state, true);
}
BENCHMARK(BM_NavigationPass_Still)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavigationPass_Moving)->Unit(benchmark::kMicrosecond);

}  // namespace
