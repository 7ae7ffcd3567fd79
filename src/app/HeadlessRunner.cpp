#include "app/HeadlessRunner.h"

#include "app/ArenaDirector.h"
#include "app/GameStart.h"
#include "fighters/Character.h"
#include "round/LevelsController.h"

#include <cstdio>
#include <string_view>
#include <typeindex>

#include <fmt/format.h>
#include <xxhash.h>

#include "localization/LanguageCodes.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Engine.h"

namespace ps::app {

namespace {

constexpr double kFrameTime = 1.0 / 60.0;

}  // namespace

namespace {

// A hash of the whole state the type registry can see, in hierarchy order: every object's name,
// flags, layer, tag and transform, and every component's type, enabled flag and registered
// fields (each written as JSON, whose text is canonical: sorted keys, shortest round-trip
// numbers). Equal runs give equal hashes; runs that differ in any configured or saved value
// (a score label, a charge, a colour) do not.
std::uint64_t StateHash(Engine& engine) {
    XXH64_state_t* state = XXH64_createState();
    XXH64_reset(state, 0);
    auto text = [&](std::string_view s) {
        const std::uint64_t size = s.size();  // the length first, so "ab"+"c" and "a"+"bc" differ
        XXH64_update(state, &size, sizeof size);
        XXH64_update(state, s.data(), s.size());
    };
    auto bytes = [&](const auto& value) { XXH64_update(state, &value, sizeof value); };
    const TypeRegistry& types = TypeRegistry::Global();
    auto visit = [&](auto& self, const SceneObject& o) -> void {
        text(o.name());
        text(o.tag());
        bytes(o.activeSelf());
        bytes(o.layer());
        bytes(o.localPosition());
        bytes(o.localRotation());
        bytes(o.localScale());
        for (const auto& component : o.components()) {
            bytes(component->enabled());
            const TypeInfo* type = types.Find(std::type_index(typeid(*component)));
            if (!type) {
                text(typeid(*component).name());
                continue;
            }
            text(type->name);
            const void* fields = type->self(*component);
            for (const FieldInfo& field : type->fields) {
                text(field.name);
                text(field.write(fields).dump());
            }
        }
        const std::uint64_t children = o.children().size();
        bytes(children);
        for (const SceneObject* child : o.children()) self(self, *child);
    };
    for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()})
        for (const SceneObject* root : scene->roots()) visit(visit, *root);
    const std::uint64_t hash = XXH64_digest(state);
    XXH64_freeState(state);
    return hash;
}

}  // namespace

// --level: plays until the arena's director reports the level cleared (or the frames run out),
// then prints each fighter's broken props and the level's time.
int RunLevel(Engine& engine, const Options& options) {
    engine.LoadScene(options.scene);
    const ArenaDirector* director = nullptr;
    int frame = 0;
    for (; frame < options.frames; ++frame) {
        engine.Frame(kFrameTime);
        if (StoppedByFatalError(engine)) return 2;
        if (frame == 0) {
            director = engine.FindFirst<ArenaDirector>();
            if (!director) {
                std::fprintf(stderr, "propstorm: scene '%s' has no arena director to play a level\n",
                             options.scene.c_str());
                return 2;
            }
            const LevelsController* levels = director->_levelsController.get();
            const int count = levels ? levels->LevelsAmount() : 0;
            if (options.level > count) {
                std::fprintf(stderr, "propstorm: --level %d: the arena has %d levels\n",
                             options.level, count);
                return 2;
            }
        }
        if (director->roundOver()) break;
    }
    if (!director) return 2;
    for (const ArenaDirector::FighterResult& result : director->Results())
        std::printf("%s\n", fmt::format("  {}: {} props, score {:g}", result.fighter->object().name(),
                                         result.props, result.score)
                                 .c_str());
    const double seconds = director->roundStarted() ? director->roundSeconds() : 0.0;
    if (director->levelCompleted())
        std::printf("%s\n", fmt::format("level {}: completed in {:.2f} s", options.level, seconds).c_str());
    else
        std::printf("%s\n",
                    fmt::format("level {}: not completed after {:.2f} s", options.level, seconds).c_str());
    std::fflush(stdout);
    return director->levelCompleted() ? 0 : 1;
}

int RunHeadless(const Options& options) {
    std::unique_ptr<Engine> started = StartEngine(options);
    if (!started) return 2;
    Engine& engine = *started;
    OpenSavedData(engine, options);
    LoadSounds(engine);
    if (options.level > 0) return RunLevel(engine, options);

    engine.LoadScene(options.scene);
    for (int frame = 0; frame < options.frames; ++frame) {
        engine.Frame(kFrameTime);
        if (StoppedByFatalError(engine)) return 2;
    }
    std::printf("%s\n",
                fmt::format("headless: {} frames, {:.2f} game s, scene {}, {} objects, seed {}, "
                            "language {} (texts {}), state {:016x}",
                            options.frames, engine.time().time(), engine.activeScene().name(),
                            engine.objectCount(), options.seed, Device::SystemLanguage(),
                            QvTools::DeviceLanguageCode(), StateHash(engine))
                    .c_str());
    return 0;
}

}  // namespace ps::app
