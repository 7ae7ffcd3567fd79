#include "app/GameStart.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/audio/SoundManager.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/DataDir.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/Engine.h"

namespace ps::app {

namespace {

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

}  // namespace

std::unique_ptr<Engine> StartEngine(const Options& options) {
    Device::SetLanguageOverride(options.lang);
    Random::Global().Seed(options.seed);
    auto engine = std::make_unique<Engine>(Engine::Config{options.assets});
    if (std::string error = ValidateScenes(*engine); !error.empty()) {
        std::fprintf(stderr, "propstorm: %s\n", error.c_str());
        return nullptr;
    }
    return engine;
}

void OpenSavedData(Engine& engine, const Options& options) {
    engine.SetPrefs(PrefsStore::Open(ResolveDataDir(options.dataDir)));
}

void LoadSounds(Engine& engine) {
    const ClipLoadReport report = engine.sound().LoadClips(engine.assetRoot() / "sounds");
    for (const std::string& error : report.errors) log::Error("{}", error);
}

}  // namespace ps::app
