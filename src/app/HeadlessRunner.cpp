#include "app/HeadlessRunner.h"

#include "app/GameStart.h"

#include <cstdio>

#include <fmt/format.h>
#include <xxhash.h>

#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"

namespace ps::app {

namespace {

constexpr double kFrameTime = 1.0 / 60.0;

}  // namespace

namespace {

// A hash of every object's name, flags and transform in hierarchy order: equal runs, equal hash.
std::uint64_t StateHash(Engine& engine) {
    XXH64_state_t* state = XXH64_createState();
    XXH64_reset(state, 0);
    auto visit = [&](auto& self, const SceneObject& o) -> void {
        XXH64_update(state, o.name().data(), o.name().size());
        const bool active = o.activeSelf();
        XXH64_update(state, &active, sizeof active);
        const Vec3 p = o.localPosition();
        const Quat r = o.localRotation();
        XXH64_update(state, &p, sizeof p);
        XXH64_update(state, &r, sizeof r);
        for (const SceneObject* child : o.children()) self(self, *child);
    };
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
        for (const SceneObject* root : scene->roots()) visit(visit, *root);
    const std::uint64_t hash = XXH64_digest(state);
    XXH64_freeState(state);
    return hash;
}

}  // namespace

int RunHeadless(const Options& options) {
    std::unique_ptr<Engine> started = StartEngine(options);
    if (!started) return 2;
    Engine& engine = *started;
    OpenSavedData(engine, options);
    LoadSounds(engine);

    engine.LoadScene(options.scene);
    for (int frame = 0; frame < options.frames; ++frame) {
        engine.Frame(kFrameTime);
        if (engine.fatalError()) {
            std::fprintf(stderr, "propstorm: %s\n", engine.fatalError()->c_str());
            return 2;
        }
    }
    std::printf("%s\n", fmt::format("headless: {} frames, {:.2f} game s, scene {}, {} objects, seed {}, "
                                    "language {}, state {:016x}",
                                    options.frames, engine.time().time(), engine.activeScene().name(),
                                    engine.objectCount(), options.seed, Device::SystemLanguage(),
                                    StateHash(engine))
                            .c_str());
    return 0;
}

}  // namespace ps::app
