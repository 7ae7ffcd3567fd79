// The program's command line.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Autopilot.h"

namespace ps::app {

struct ReplayFile;

struct Options {
    bool headless = false;
    int frames = 600;                    // frames a headless run lasts [Limit: >= 0]
    std::uint64_t seed = 1;              // [Limit: 0 .. 2^64 - 1], no sign
    std::optional<std::string> lang;     // overrides the locale environment
    std::optional<std::string> dataDir;  // overrides PROPSTORM_DATA_DIR and XDG
    std::optional<std::string> cacheDir;  // overrides XDG_CACHE_HOME and ~/.cache
    std::string assets;                  // empty: the build's asset folder
    std::string logLevel = "info";
    bool framesSet = false;              // --frames was given (a windowed run then stops after them)
    std::string scene = "Loading";       // the scene the game starts in (IsSceneName)
    std::string screenshot;              // windowed: write the last frame here as PNG, then exit
    bool reportTiming = false;           // windowed: print the median frame time and peak RSS at exit
    bool uiSample = false;               // windowed: draw a hand-built UI over the scene
    int windowWidth = 540;               // windowed: the window's size in pixels [64 .. 8192]
    int windowHeight = 960;
    std::vector<std::string> show;       // windowed: these screens in turn (ScreenTour), then exit
    std::optional<PilotKind> autoplay;   // the built-in pilot of this kind drives the player
    int rounds = 0;                      // headless autoplay: rounds to play, then exit [>= 1]
    int level = 0;                       // 1 or more: play that level of the arena (scene Demo)
    int startLevel = 0;                  // 1 or more: a fresh data folder's rounds start there
    std::string record;                  // write the run's input and state hashes to this file
    std::string replay;                  // play this recording back instead of any input
    std::shared_ptr<const ReplayFile> replayFile;  // --replay's file, read while parsing
};

// A scene is named by its file assets/scenes/<name>.json: letters, digits, '_' and '-' only, so a
// name can never reach outside the scenes folder.
bool IsSceneName(std::string_view name);

// Parses argv; returns the exit code to stop with (0 for --help) when the program should not run.
std::optional<int> ParseOptions(int argc, char** argv, Options& options);

}  // namespace ps::app
