// The start of every run, windowed or headless: language override, seed, the engine, and the
// start scene built before the saved data is opened, so a bad file stops the game with a message
// naming the file and field while the player's data stays untouched.
#pragma once

#include <functional>
#include <memory>

#include "app/DataFolderLock.h"
#include "app/Options.h"

namespace ps {
class ClipLoader;
class Engine;
}

namespace ps::app {

// The engine with the start scene (options.scene) built and queued as its first scene change;
// null (the error printed on stderr) when that scene is missing or bad. Later scenes are checked
// as they load (a bad one is the engine's fatal error). `beforeChecks`, when given, runs once the
// engine exists and before the scene is built: start-up work that needs only the asset folder
// starts there on its workers.
std::unique_ptr<Engine> StartEngine(const Options& options,
                                    const std::function<void(const Engine&)>& beforeChecks = {});

// True when the engine stopped on a fatal error (a scene that does not load); the error is on
// stderr exactly once (the engine's log line, or printed here when the log level hides it).
bool StoppedByFatalError(const Engine& engine);

// Opens the preferences in the data directory (--data-dir, PROPSTORM_DATA_DIR or XDG) and
// installs the outside services (analytics, social SDK, device) that report beside them, and the
// local ad service (shipped settings, <data dir>/ads.json over them, seeded with --seed). Call it
// once, before the first scene is loaded. First it locks the data folder for the rest of the
// process (app/DataFolderLock.h); false, with one line on stderr, when another running game holds
// it: nothing was opened, and the program exits with kExitDataFolderInUse.
bool OpenSavedData(Engine& engine, const Options& options);

// True while an interstitial or rewarded video covers the game: nothing the player (or the
// autopilot) does reaches the game then.
bool FullScreenAdUp(const Engine& engine);

// Synthesises the sound clips of assets/sounds; bad recipes are logged and skipped.
void LoadSounds(Engine& engine);
// The same with the clips a ClipLoader made on its worker (started on assets/sounds): waits for
// it. Call before the first frame, so no sound is asked for before its clip is there.
void LoadSounds(Engine& engine, ClipLoader& clips);

// Marks the start of the program (the first thing main does); MsSinceProgramStart measures from
// there, for the start-up figures in the log.
void MarkProgramStart();
double MsSinceProgramStart();

}  // namespace ps::app
