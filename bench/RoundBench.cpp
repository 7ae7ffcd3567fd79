// The game's round as the headless program plays it: the shipped Loading and Game scenes, the
// autopilot at the controls, a fixed 1/60 s frame, the UI without its draw list (game/HeadlessUi).
//
//   RoundReload     the level reloaded through the loading scene, as the end of a round does
//                   (Loading::LoadScene): only the frames that do engine work are timed — the
//                   frame that unloads the game scene and loads the loading scene, the frames
//                   that start and build the game scene in the background, the frame that
//                   activates it (onCreate / onEnabled of everything, the level, its navigation
//                   mesh built or fetched from this run's cache, the pools) and the game scene's
//                   first frame (onBegin). The frames in which the loading scene only waits out
//                   its designed time (a second, then the progress bar's) are counted beside it
//                   (idle_frames, idle_ms), not timed. Goal <= 50 ms.
//   RoundAutoplay   one whole round cycle as `propstorm --headless --autoplay --rounds N` plays
//                   it: loading scene, countdown, the round until it ends, the popup tapped away.
//                   x_real_time = game seconds / wall seconds; ms_per_90s_round = the wall time a
//                   90 s round would take at that rate. The team's goal: x_real_time >= 500
//                   (a 90 s round in <= 180 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "game/Autopilot.h"
#include "game/HeadlessUi.h"
#include "game/RegisterGameTypes.h"
#include "persistence/Loading.h"
#include "platform/audio/SoundSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/StaticState.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneLoadOperation.h"
#include "round/GameManager.h"

using namespace ps;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kMaxFrames = 60 * 600;  // ten game minutes: a cycle that takes longer is broken

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// A headless game from its first scene, as the program starts it (preferences in memory).
class HeadlessGame {
public:
    HeadlessGame() {
        static const bool registered = [] {
            RegisterGameTypes();
            log::SetLevel("warn");  // one line per navigation mesh and round would drown the table
            return true;
        }();
        (void)registered;
        StaticState::ResetAll();
        Random::Global().Seed(3);
        engine_ = std::make_unique<Engine>();
        InstallHeadlessUi(*engine_);
        SoundOf(*engine_).LoadClips(engine_->assetRoot() / "sounds");
        engine_->OnSceneActivated.Subscribe([this](const std::string&) { ++activations_; });
        engine_->LoadScene("Loading");
    }
    ~HeadlessGame() {
        engine_.reset();
        StaticState::ResetAll();
    }

    Engine& engine() { return *engine_; }
    int activations() const { return activations_; }
    bool failed() const { return engine_->fatalError().has_value(); }

    // Runs frames until the game scene has been activated and has run its first frame.
    bool UntilGameScene() {
        for (int frame = 0; frame < kMaxFrames && !failed(); ++frame) {
            const int before = activations_;
            engine_->Frame(kFrame);
            if (activations_ != before && engine_->activeScene().name() == "Game") {
                engine_->Frame(kFrame);
                return !failed();
            }
        }
        return false;
    }

private:
    std::unique_ptr<Engine> engine_;
    int activations_ = 0;
};

void RoundReload(benchmark::State& state) {
    HeadlessGame game;
    if (!game.UntilGameScene()) return state.SkipWithError("the game scene never came up");
    Engine& engine = game.engine();
    double idleSeconds = 0.0, workFrames = 0.0, idleFrames = 0.0;
    for (auto _ : state) {
        Loading::LoadScene("Game");
        double work = 0.0;
        bool gameActive = false, done = false;
        for (int frame = 0; frame < kMaxFrames && !done; ++frame) {
            // What this frame will do, judged before it runs.
            const SceneLoadOperation* load = engine.backgroundLoad();
            const bool sceneChange = engine.IsLoadingScene() && !load;  // an immediate load
            const bool building = load && load->progress() < 0.9f;
            const int activationsBefore = game.activations();
            const bool firstGameFrame = gameActive;
            const Clock::time_point start = Clock::now();
            engine.Frame(kFrame);
            const double took = Seconds(Clock::now() - start);
            const bool activated = game.activations() != activationsBefore;
            const bool startedLoad = !load && engine.backgroundLoad();
            if (sceneChange || building || activated || startedLoad || firstGameFrame) {
                work += took;
                ++workFrames;
            } else {
                idleSeconds += took;
                ++idleFrames;
            }
            done = firstGameFrame;
            gameActive = activated && engine.activeScene().name() == "Game";
        }
        if (!done || game.failed()) return state.SkipWithError("the reload did not finish");
        state.SetIterationTime(work);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["work_frames"] = workFrames / n;
    state.counters["idle_frames"] = idleFrames / n;
    state.counters["idle_ms"] = idleSeconds * 1e3 / n;
    state.counters["objects"] = static_cast<double>(engine.objectCount());
    state.counters["goal_ms"] = 50;
}
BENCHMARK(RoundReload)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void RoundAutoplay(benchmark::State& state) {
    HeadlessGame game;
    Engine& engine = game.engine();
    Autopilot pilot;
    double gameSeconds = 0.0, wallSeconds = 0.0, frames = 0.0;
    for (auto _ : state) {
        // One cycle: from wherever the last one stopped (the ended round's popup, or the start)
        // through the next round's end.
        const Ref<GameManager> ended(GameManager::Instance());
        const double gameStart = engine.time().time();
        const Clock::time_point start = Clock::now();
        bool over = false;
        for (int frame = 0; frame < kMaxFrames && !over && !game.failed(); ++frame) {
            pilot.BeforeFrame(engine);
            engine.Frame(kFrame);
            ++frames;
            const GameManager* round = GameManager::Instance();
            over = round && round != ended.get() &&
                   round->roundState() == GameManager::RoundState::End;
        }
        const double wall = Seconds(Clock::now() - start);
        if (!over) return state.SkipWithError("the round did not end");
        state.SetIterationTime(wall);
        wallSeconds += wall;
        gameSeconds += engine.time().time() - gameStart;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["game_s"] = gameSeconds / n;
    state.counters["frames"] = frames / n;
    state.counters["frame_us"] = wallSeconds * 1e6 / frames;
    state.counters["x_real_time"] = gameSeconds / wallSeconds;
    state.counters["ms_per_90s_round"] = wallSeconds / gameSeconds * 90.0 * 1e3;
    state.counters["goal_x_real_time"] = 500;
}
BENCHMARK(RoundAutoplay)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
