// UI pass figure: a gameplay HUD (canvas, ten labels, six scoreboard rows of three labels and an
// image each in a vertical layout, a button and a group); one pass = layouts + one pointer
// raycast + draw-data build, as the UI systems run it each frame. Goal: <= 100 us per pass.
// `allocs_per_pass` counts the heap allocations of a pass (the counting allocator of
// tests/alloc); the steady HUD's goal is 0. UiPassTextChanging changes one label's text every
// pass, as a running timer does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include <string>

#include "alloc/AllocationCounter.h"
#include "platform/core/Device.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/UiDrawBuilder.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/VerticalLayout.h"

using namespace ps;

namespace {

RectTransform& Rect(Engine& e, const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 pos,
                    Vec2 size) {
    auto& r = e.CreateObject(name, parent).AddComponent<RectTransform>();
    r.anchorMin = r.anchorMax = anchor;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return r;
}

Label& Text(Engine& e, const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 pos,
            const std::string& text) {
    auto& label = Rect(e, name, parent, anchor, pos, {300, 60}).object().AddComponent<Label>();
    label.text = text;
    label.alignment = UiAlignment::MiddleCenter;
    return label;
}

void BuildHud(Engine& e) {
    auto& canvasObject = e.CreateObject("Hud");
    canvasObject.AddComponent<RectTransform>();
    canvasObject.AddComponent<Canvas>();
    auto& screen = Rect(e, "Screen", &canvasObject, {0.5f, 0.5f}, {0, 0}, {1080, 1920}).object();
    screen.AddComponent<UiGroup>().alpha = 0.9f;
    const char* texts[] = {"1234", "12 Level", "3",     "ULTIMATE READY", "Coins",
                           "x2",   "Best",     "00:42", "Combo!",         "Arena"};
    for (int i = 0; i < 10; ++i) {
        Text(e, "Label" + std::to_string(i), &screen, {0.5f, 1}, {0, -100.0f - 80 * i}, texts[i]);
    }
    auto& richObject = Rect(e, "Alert", &screen, {0.5f, 0.5f}, {0, 200}, {600, 80}).object();
    richObject.AddComponent<RichLabel>().text = "<color=#ffcc00>TORNADO</color> <b>ready</b>";
    auto& timer =
        Rect(e, "Timer", &screen, {0.5f, 1}, {0, -40}, {800, 30}).object().AddComponent<Image>();
    timer.fillAmount = 0.6f;

    auto& board = Rect(e, "Scoreboard", &screen, {1, 1}, {-220, -400}, {400, 600});
    auto& layout = board.object().AddComponent<VerticalLayout>();
    layout.spacing = 8;
    layout.controlChildWidth = true;
    for (int row = 0; row < 6; ++row) {
        auto& r =
            Rect(e, "Row" + std::to_string(row), &board.object(), {0.5f, 0.5f}, {0, 0}, {400, 70})
                .object();
        r.AddComponent<Image>().color = {0, 0, 0, 0.4f};
        Text(e, "Order", &r, {0, 0.5f}, {40, 0}, std::to_string(row + 1));
        Text(e, "Name", &r, {0.5f, 0.5f}, {0, 0}, "Fighter " + std::to_string(row));
        Text(e, "Score", &r, {1, 0.5f}, {-40, 0}, std::to_string(100 - row * 7));
    }
    auto& pause = Rect(e, "Pause", &screen, {0, 1}, {100, -100}, {120, 120}).object();
    pause.AddComponent<Image>().sprite = "pause";
    pause.AddComponent<Button>();
}

// One UI pass as the UI systems run it; `change` runs before each pass, outside the count.
template <typename Change>
void RunPasses(benchmark::State& state, Engine& engine, Change change) {
    UiEventSystem events(engine);
    UiDrawData data;
    std::size_t commands = 0;
    std::uint64_t allocations = 0;
    // The first pass builds the storage the later ones reuse; the figure is the steady pass.
    LayoutRebuilder::RebuildAll(engine);
    benchmark::DoNotOptimize(events.Raycast({300, 250}));
    BuildDrawData(engine, data);
    test::AllocationCounter::Start();
    test::AllocationCounter::Stop();
    for (auto _ : state) {
        change();
        test::AllocationCounter::Resume();
        LayoutRebuilder::RebuildAll(engine);
        benchmark::DoNotOptimize(events.Raycast({300, 250}));
        BuildDrawData(engine, data);
        test::AllocationCounter::Stop();
        commands = data.commands.size();
    }
    allocations = test::AllocationCounter::Count();
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["allocs_per_pass"] =
        static_cast<double>(allocations) /
        static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["goal_us"] = 100;
}

void BM_UiPass(benchmark::State& state) {
    Device::SetScreen(540, 960, 160);
    Engine engine;
    BuildHud(engine);
    RunPasses(state, engine, [] {});
    state.SetLabel("one UI pass (layout + raycast + draw data); goal <= 100 us, 0 allocations");
}
BENCHMARK(BM_UiPass)->Unit(benchmark::kMicrosecond);

void BM_UiPassTextChanging(benchmark::State& state) {
    Device::SetScreen(540, 960, 160);
    Engine engine;
    BuildHud(engine);
    Label* timer = engine.FindObject("Label7")->GetComponent<Label>();
    int seconds = 0;
    char text[16];
    RunPasses(state, engine, [&] {
        std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60 % 60, seconds % 60);
        ++seconds;
        timer->text = text;
    });
    state.SetLabel("one UI pass with a timer label's text changed before it");
}
BENCHMARK(BM_UiPassTextChanging)->Unit(benchmark::kMicrosecond);

}  // namespace
