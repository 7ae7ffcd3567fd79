// One frame of the arena's animation work: six fighters on the shipped Fighter.json, all
// running and attacking (strikes every half second, the attack event turning "attack" off,
// the attack behaviour picking the next swing), stepped at 60 frames per second.
// Goal: <= 5 us per frame for the six animators together.
#include "platform/animation/Animator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace ps;

// Plays the fighter code's part: the weapon relay and the attack-state behaviour.
struct FighterDriver : AnimatorListener {
    Animator* anim = nullptr;
    std::uint32_t rng = 12345;
    int frame = 0;
    long attacks = 0;  // attack states entered: shows the run really attacks
    const ParamId attack = Animator::Id("attack");
    const ParamId attackType = Animator::Id("attack_type");

    void onStateEntered(const StateInfo& s) override {
        if (!s.behaviours.empty()) {
            ++attacks;
            rng = rng * 1664525u + 1013904223u;
            anim->SetInteger(attackType, static_cast<std::int32_t>((rng >> 16) & 1u));
        }
    }
    void onEvent(std::string_view op) override {
        if (op == "OnEvent") anim->SetBool(attack, false);
    }
    void Frame(float dt) {
        if (++frame % 30 == 0) anim->SetBool(attack, true);  // a strike landed
        anim->Update(dt);
    }
};

void BM_SixFighterAnimatorsPerFrame(benchmark::State& state) {
    auto loaded = AnimatorControllerAsset::LoadFile(PROPSTORM_ASSET_DIR "/animation/Fighter.json");
    if (!loaded) {
        state.SkipWithError(loaded.error().c_str());
        return;
    }
    const auto asset = std::make_shared<const AnimatorControllerAsset>(std::move(*loaded));
    constexpr int kFighters = 6;
    constexpr float kDt = 1.0f / 60.0f;
    std::vector<std::unique_ptr<Animator>> anims;
    std::vector<FighterDriver> drivers(kFighters);
    for (int i = 0; i < kFighters; ++i) {
        anims.push_back(std::make_unique<Animator>(asset));
        drivers[i].anim = anims.back().get();
        drivers[i].rng += static_cast<std::uint32_t>(i) * 7919u;
        drivers[i].frame = i * 5;  // strikes out of step
        anims.back()->SetListener(&drivers[i]);
        anims.back()->SetBool("move", true);
        for (int f = 0; f < 7 * i; ++f) drivers[i].Frame(kDt);  // different phases
    }
    for (auto _ : state) {
        for (FighterDriver& d : drivers) d.Frame(kDt);
        benchmark::DoNotOptimize(anims[0]->CurrentPose().parts.data());
    }
    long attacks = 0;
    for (const FighterDriver& d : drivers) attacks += d.attacks;
    // Seconds per frame (printed with an SI prefix: "1.3u" is 1.3 us).
    state.counters["frame_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["attacks_per_fighter_s"] =
        static_cast<double>(attacks) / kFighters / (static_cast<double>(state.iterations()) * kDt);
    state.SetLabel("goal <= 5 us per frame (6 animators)");
}
BENCHMARK(BM_SixFighterAnimatorsPerFrame);

}  // namespace
