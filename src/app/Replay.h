// Recording and replaying a run (--record FILE, --replay FILE, --start-level N). The recorder
// reads, before each engine frame, what the front end and the pilot fed the process-wide Input
// and the pointer queue, and writes it with the frame's number (ReplayFile.h); the player feeds
// the recorded frame instead of any device or pilot and checks the recorded state hashes. In
// app/ because it stands where the front ends stand: between the devices and the engine.
// Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "app/Options.h"
#include "app/ReplayFile.h"
#include "platform/core/Math.h"

namespace ps {
class Engine;
}

namespace ps::app {

// Reads --replay's file and takes from it what the run was started with: seed, scene, level,
// language, start level. The error names the file and what is wrong with it.
std::string LoadReplayOptions(Options& options);

class ReplaySession {
public:
    // Before the engine starts. Nothing to do without --record, --replay or --start-level.
    // Checks that the data folder is fresh (--record and --start-level), or makes a fresh
    // temporary one and points `options` at it (--replay without --data-dir).
    static tl::expected<ReplaySession, std::string> Begin(Options& options);
    ReplaySession(ReplaySession&&) noexcept;
    ReplaySession& operator=(ReplaySession&&) noexcept;
    ~ReplaySession();

    // Once the saved data is open and before the first frame: writes the start level, opens the
    // recording and writes its header (`fixedStep`: frames of 1/60 s; otherwise each frame's
    // delta is recorded). False, with the error on stderr, when the file cannot be written.
    bool Opened(Engine& engine, bool fixedStep);

    bool replaying() const { return play_ != nullptr; }
    // Replaying: every recorded frame was played.
    bool Done() const;

    // Right before Engine::Frame, after the front end and the pilot fed the frame's input:
    // records it; or, replaying (the caller fed nothing), feeds the recorded frame. Returns the
    // frame time to step: `delta`, or the recorded one.
    double BeforeFrame(Engine& engine, double delta);
    // Right after Engine::Frame: records the state hash once a game second, or checks the
    // recorded one. False (the error on stderr) when the replay went another way.
    bool AfterFrame(Engine& engine);
    // After the last frame: writes the end of the recording, or checks the final state and
    // prints the replay's one-line summary. The exit code: 0, or 1 (a hash that differs, a
    // recording that cannot be written).
    int Finish(Engine& engine);

private:
    struct Record;
    struct Play;
    ReplaySession() = default;

    std::unique_ptr<Record> record_;
    std::unique_ptr<Play> play_;
    int startLevel_ = 0;
    std::filesystem::path tempDataDir_;  // made for a replay, removed with the session
};

}  // namespace ps::app
