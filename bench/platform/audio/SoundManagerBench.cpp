// Start-up synthesis of the shipped recipes and the per-frame cost of the sound manager.
#include "platform/audio/SoundManager.h"

#include <benchmark/benchmark.h>

#include <spdlog/spdlog.h>

#include <cmath>

namespace {

// Goal: every shipped recipe rendered in under 50 ms, so start-up does not notice it.
void BM_LoadShippedClips(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    for (auto _ : state) {
        ps::SoundManager sound(ps::SoundManagerOptions{.forceSilent = true});
        const auto report = sound.LoadClips(std::filesystem::path(PROPSTORM_ASSET_DIR) / "sounds");
        benchmark::DoNotOptimize(report.loaded);
    }
    state.SetLabel("goal: < 50 ms for all recipes");
}
BENCHMARK(BM_LoadShippedClips)->Unit(benchmark::kMillisecond);

// Goal: a frame with every voice busy (moving, fading, one-shots ending and restarting) under
// 10 µs on the silent backend, i.e. well under 0.1 % of a 60 Hz frame.
void BM_UpdateFullVoices(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    ps::SoundManager sound(ps::SoundManagerOptions{.forceSilent = true});
    ps::AudioClip clip;
    clip.name = "tone";
    clip.samples.assign(4410, 1000);
    sound.AddClip(clip);
    std::vector<ps::SoundId> recent(sound.MaxVoices(), ps::kNoSound);  // the last ids played
    std::size_t next = 0;
    int frame = 0;
    for (auto _ : state) {
        while (sound.ActiveCount() < sound.MaxVoices()) {
            const ps::SoundId id = sound.Play(
                "tone", {.loop = next % 3 == 0, .position = ps::Vec3(static_cast<float>(next % 17), 0, 3)});
            if (next % 5 == 0) sound.Stop(id, 0.05f);
            recent[next++ % recent.size()] = id;
        }
        // Callers move their positioned sounds every frame.
        for (const ps::SoundId id : recent) sound.SetPosition(id, ps::Vec3(std::sin(0.1f * frame), 0, 1));
        sound.Stop(recent[frame % recent.size()], 0.05f);  // keep loops coming and going
        sound.Update(1.0f / 60.0f);
        ++frame;
    }
    state.counters["voices"] = sound.MaxVoices();
    state.SetLabel("goal: < 10 us per frame");
}
BENCHMARK(BM_UpdateFullVoices)->Unit(benchmark::kMicrosecond);

}  // namespace
