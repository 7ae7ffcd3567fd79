#include "app/HeadlessRunner.h"

#include <cstdio>

#include <fmt/format.h>
#include <xxhash.h>

#include "platform/audio/SoundManager.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/DataDir.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneFile.h"

namespace ps::app {

namespace {

constexpr double kFrameTime = 1.0 / 60.0;

}  // namespace

// Every scene is checked before anything is read from or written to the saved data, so a bad
// file stops the game with a clear message and leaves the player's data as it was.
std::string ValidateScenes(Engine& engine) {
    std::error_code ec;
    const auto folder = engine.assetRoot() / "scenes";
    if (!std::filesystem::is_directory(folder, ec)) return "no scenes folder at " + folder.string();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        if (std::string error = engine.ValidateScene(file.stem().string()); !error.empty()) return error;
    }
    return {};
}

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

void LoadSounds(Engine& engine) {
    const ClipLoadReport report = engine.sound().LoadClips(engine.assetRoot() / "sounds");
    for (const std::string& error : report.errors) log::Error("{}", error);
}

int RunHeadless(const Options& options) {
    Device::SetLanguageOverride(options.lang);
    Random::Global().Seed(options.seed);
    Engine engine(Engine::Config{options.assets});

    if (std::string error = ValidateScenes(engine); !error.empty()) {
        std::fprintf(stderr, "propstorm: %s\n", error.c_str());
        return 2;
    }
    const auto dataDir = ResolveDataDir(options.dataDir);
    engine.SetPrefs(PrefsStore::Open(dataDir));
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
