#include "app/GameStart.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "localization/LanguageCodes.h"
#include "platform/ads/AdServiceSystem.h"
#include "platform/audio/ClipLoader.h"
#include "platform/audio/SoundSystem.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/DataDir.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/Engine.h"
#include "platform/services/PlatformServices.h"

namespace ps::app {

namespace {

// The start scene is read and built before anything is read from or written to the saved data,
// so a bad file stops the game with a clear message and leaves the player's data as it was. The
// other scenes are checked as they load: a bad one stops the game through the engine's fatal
// error, and every write to the saved data has been committed by then (checking them all here
// was most of the start's time).
std::string PrepareStartScene(Engine& engine, const std::string& startScene) {
    std::error_code ec;
    const auto folder = engine.assetRoot() / "scenes";
    if (!std::filesystem::is_directory(folder, ec)) return "no scenes folder at " + folder.string();
    if (!std::filesystem::is_regular_file(folder / (startScene + ".json"), ec)) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
        std::string known;
        for (const auto& name : names) known += (known.empty() ? "" : ", ") + name;
        return "there is no scene '" + startScene + "' in " + folder.string() +
               " (scenes: " + (known.empty() ? "none" : known) + ")";
    }
    return engine.PrepareScene(startScene);
}

// A language picked on the command line that has no texts is said once, with what is used.
void WarnAboutLanguage(const std::optional<std::string>& lang) {
    if (!lang || !QvTools::LanguageCodeFor(*lang).empty()) return;
    log::Warn(
        "--lang {}: there are no texts in that language; the game uses English ({}). "
        "Languages: en, ru, zh (Simplified), ja, de, pt",
        *lang, QvTools::DEFAULT_LANGUAGE_CODE);
}

}  // namespace

std::unique_ptr<Engine> StartEngine(const Options& options,
                                    const std::function<void(const Engine&)>& beforeChecks) {
    Device::SetLanguageOverride(options.lang);
    WarnAboutLanguage(options.lang);
    Random::Global().Seed(options.seed);
    auto engine = std::make_unique<Engine>(Engine::Config{options.assets});
    if (beforeChecks) beforeChecks(*engine);
    if (std::string error = PrepareStartScene(*engine, options.scene); !error.empty()) {
        std::fprintf(stderr, "propstorm: %s\n", error.c_str());
        return nullptr;
    }
    return engine;
}

bool StoppedByFatalError(const Engine& engine) {
    if (!engine.fatalError()) return false;
    // The engine logs it; it is printed here only when the log level hides errors.
    if (!spdlog::should_log(spdlog::level::err))
        std::fprintf(stderr, "propstorm: %s\n", engine.fatalError()->c_str());
    return true;
}

bool OpenSavedData(Engine& engine, const Options& options) {
    const std::filesystem::path dataDir = ResolveDataDir(options.dataDir);
    std::string why;
    switch (LockDataFolder(dataDir, why)) {
        case DataFolderLockResult::Held:
            break;
        case DataFolderLockResult::InUse:
            std::fprintf(stderr,
                         "propstorm: the data folder %s is in use by another running game; close "
                         "it first, or give this one another --data-dir\n",
                         dataDir.c_str());
            return false;
        case DataFolderLockResult::NotLockable:
            // Nothing can be written there either; the store says what it can do.
            log::Warn("could not lock the data folder ({}); a second game on it could lose coins",
                      why);
            break;
    }
    engine.SetPrefs(PrefsStore::Open(dataDir));
    // Analytics and the social SDK report to analytics.jsonl beside the preferences.
    PlatformServices::Install(engine, {.dataDir = dataDir});
    // The local ad service: the shipped settings with the player's ads.json over them, its fills
    // drawn from the run's seed so that a headless run repeats.
    AdServiceSystem::InstallLocal(engine, dataDir, options.seed);
    return true;
}

bool FullScreenAdUp(const Engine& engine) {
    AdServiceSystem* ads = engine.GetSystem<AdServiceSystem>();
    return ads && ads->service().FullScreen().has_value();
}

void LoadSounds(Engine& engine) {
    const ClipLoadReport report = SoundOf(engine).LoadClips(engine.assetRoot() / "sounds");
    for (const std::string& error : report.errors) log::Error("{}", error);
}

void LoadSounds(Engine& engine, ClipLoader& clips) {
    const ClipLoadReport report = clips.InstallInto(SoundOf(engine));
    for (const std::string& error : report.errors) log::Error("{}", error);
}

namespace {
std::chrono::steady_clock::time_point programStart = std::chrono::steady_clock::now();
}  // namespace

void MarkProgramStart() {
    programStart = std::chrono::steady_clock::now();
}

double MsSinceProgramStart() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                     programStart)
        .count();
}

}  // namespace ps::app
