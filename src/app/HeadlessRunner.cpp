/*
 * Steps the engine frame by frame without a window and turns the outcome into lines on stdout and
 * an exit code. RunHeadless prepares the replay session, the engine, the UI, the saved data and
 * the sounds in that order, then hands control to one loop: a replay, a level run, a series of
 * autoplay rounds or a plain number of frames. Each loop puts Engine::Frame between the session's
 * BeforeFrame and AfterFrame and gives up with 2 on a fatal error. A run that reaches its normal
 * end closes the session with Finish, whose result feeds the exit code.
 */
#include "app/HeadlessRunner.h"

#include "app/GameStart.h"
#include "app/Replay.h"
#include "fighters/Character.h"
#include "fighters/Player.h"
#include "game/Autopilot.h"
#include "game/HeadlessUi.h"
#include "persistence/StaticData.h"
#include "round/GameManager.h"
#include "round/LevelsController.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <typeindex>

#include <fmt/format.h>

#include "localization/LanguageCodes.h"
#include "platform/audio/ClipLoader.h"
#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Engine.h"
#include "platform/scene/StateHash.h"

namespace ps::app {

namespace {

// Game seconds per step, however long the step really takes: 60 frames are one game second, so a
// limit of 18000 frames is 300 s of play.
constexpr double kFrameTime = 1.0 / 60.0;

// What a lost round was lost to, for the round line: the player's death, or a better score.
const char* LostTo(DeathCause::Kind death) {
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // here when a Kind is added; until it gets a case it prints as "unknown".
    switch (death) {
        case DeathCause::Kind::None: return "outscored";
        case DeathCause::Kind::Struck: return "struck";
        case DeathCause::Kind::Hammer: return "hammer";
        case DeathCause::Kind::Tornado: return "tornado";
        case DeathCause::Kind::Barrel: return "barrel";
        case DeathCause::Kind::Fall: return "fall";
    }
    return "unknown";
}

}  // namespace

// --level: plays until the computer-only round reports the level cleared (or the frames run
// out), then prints each fighter's broken props and the level's time.
int RunLevel(Engine& engine, const Options& options, ReplaySession& session) {
    // Set on the first frame and kept: the loop and the summary stay with this round and don't ask
    // Instance() again, so a later round can't be mistaken for it. With zero frames it stays empty
    // and the run returns 2.
    Ref<const GameManager> played;
    for (int frame = 0; frame < options.frames; ++frame) {
        session.BeforeFrame(engine, kFrameTime);
        engine.Frame(kFrameTime);
        if (StoppedByFatalError(engine)) return 2;
        session.AfterFrame(engine);
        // These checks wait for the end of the first frame because the round and its number of
        // levels are read from the running scene, not from the options.
        if (frame == 0) {
            const GameManager* round = GameManager::Instance();
            if (!round || !round->_computerOnly) {
                std::fprintf(stderr,
                             "propstorm: scene '%s' has no computer-only round to play a level\n",
                             options.scene.c_str());
                return 2;
            }
            // Levels count from 1 on the command line, so with 12 levels --level 12 passes and 13
            // is refused. An arena with no levels controller counts as having 0, which refuses
            // every level.
            const LevelsController* levels = round->_levelsController.get();
            const int count = levels ? levels->LevelsAmount() : 0;
            if (options.level > count) {
                std::fprintf(stderr, "propstorm: --level %d: the arena has %d levels\n",
                             options.level, count);
                return 2;
            }
            played = round;
        }
        const GameManager* round = played.get();
        // Also leaves the loop when the round is gone, in which case the check below returns 2
        // instead of printing results.
        if (!round || round->roundState() == GameManager::RoundState::End) break;
    }
    const GameManager* round = played.get();
    if (!round) return 2;
    for (const GameManager::FighterResult& result : round->Results())
        std::printf("%s\n", fmt::format("  {}: {} props, score {:g}",
                                        result.fighter->object().name(), result.props, result.score)
                                .c_str());
    const double seconds = round->roundSeconds();
    if (round->levelCompleted())
        std::printf("%s\n",
                    fmt::format("level {}: completed in {:.2f} s", options.level, seconds).c_str());
    else
        std::printf(
            "%s\n",
            fmt::format("level {}: not completed after {:.2f} s", options.level, seconds).c_str());
    std::fflush(stdout);
    // The session's result comes before the level's: if Finish fails, the exit code is 1 even for
    // a cleared level, so 0 means that both went well.
    if (session.Finish(engine) != 0) return 1;
    return round->levelCompleted() ? 0 : 1;
}

// --autoplay --rounds N: the pilot plays N whole rounds through the real scenes; one line per
// round as it ends, then exit 0 (1 when the rounds do not end within their time).
int RunAutoplay(Engine& engine, const Options& options, ReplaySession& session) {
    // Counted in game time, so a slow machine doesn't use it up: 600 s are 36000 frames.
    constexpr double kMaxRoundSeconds = 600.0;  // loading, countdown, round and popup together
    Autopilot pilot(*options.autoplay);
    Ref<GameManager> watched;
    // One-shot flags for the watched round: `started` keeps later frames in Go from overwriting
    // the start values, `reported` keeps a round that stays in End from being counted and printed
    // again.
    bool started = false, reported = false;
    // lastEnd starts at 0, so the limit for the first round runs from game time 0 and includes
    // loading the scene.
    double roundStart = 0.0, lastEnd = 0.0;
    float moneyAtStart = 0.0f;
    std::int32_t level = 0, shown = 0;
    int played = 0;
    while (played < options.rounds) {
        if (!FullScreenAdUp(engine)) pilot.BeforeFrame(engine);  // nobody taps through an ad
        session.BeforeFrame(engine, kFrameTime);
        engine.Frame(kFrameTime);
        if (StoppedByFatalError(engine)) return 2;
        session.AfterFrame(engine);
        const double now = engine.time().time();
        GameManager* round = GameManager::Instance();
        // A manager other than the one watched means a new round, and only then are the flags
        // cleared. Each watched round therefore adds at most one to `played`.
        if (round && round != watched.get()) {
            watched = round;
            started = reported = false;
        }
        if (round && !started && round->roundState() == GameManager::RoundState::Go) {
            started = true;
            roundStart = now;
            // Coins are reported as a difference, so the balance has to be taken here, before the
            // round can change it.
            moneyAtStart = StaticData::Money();
            shown = round->FakeCurrentLevel();
            level = 0;
            // Finds the current level's 1-based place in the list by comparing pointers. It stays
            // 0 when there is no levels controller or the current level is not in its list;
            // `shown` is the number the round itself gives, which may differ.
            if (const LevelsController* levels = round->_levelsController.get())
                for (std::int32_t i = 0; i < levels->LevelsAmount(); ++i)
                    if (levels->_levels[static_cast<std::size_t>(i)].get() ==
                        levels->currentLevel())
                        level = i + 1;
        }
        if (round && !reported && round->roundState() == GameManager::RoundState::End) {
            reported = true;
            lastEnd = now;
            ++played;
            const GameManager::ScoreTable scores = round->Scores();
            // bestAi starts at 0, so with no rivals, or only negative scores among them, the line
            // says 0.
            float playerScore = 0.0f, bestAi = 0.0f;
            DeathCause::Kind death = DeathCause::Kind::None;
            for (const auto& [fighter, score] : scores) {
                if (const Player* player = dynamic_cast<Player*>(fighter)) {
                    playerScore = score;
                    death = player->deathCause().kind;
                } else {
                    bestAi = std::max(bestAi, score);
                }
            }
            // The round controller's word: its verdict and the leader it decided on (a dead
            // player may lead a lost round).
            const Character* leader = round->Winner();
            // The leader may be null, hence "none".
            const std::string winner = leader ? leader->object().name() : "none";
            std::printf(
                "%s\n",
                fmt::format("round {}: level {} (shown {}), {}, winner {}, player {:g}, "
                            "best-ai {:g}, coins {:g}, {:.2f} s{}",
                            played, level, shown, round->won() ? "won" : "lost", winner,
                            playerScore, bestAi,
                            StaticData::Money() - moneyAtStart, started ? now - roundStart : 0.0,
                            round->won() ? "" : std::string(", lost to ") + LostTo(death))
                    .c_str());
            std::fflush(stdout);
        }
        // Comes after the report, so a round that ended in this very frame has just set lastEnd to
        // `now` and can't trip the limit. A timeout returns without calling Finish.
        if (now - lastEnd > kMaxRoundSeconds) {
            std::printf("round %d: not finished after %.0f game s\n", played + 1, kMaxRoundSeconds);
            return 1;
        }
    }
    return session.Finish(engine);
}

// --replay: the recorded frames, fed as they were recorded, checked as they go.
int RunReplay(Engine& engine, ReplaySession& session) {
    // The step length is the one BeforeFrame returns, not kFrameTime, because the game only
    // reaches the recorded states when it advances by the recorded deltas. AfterFrame returning
    // false ends the playback at once with 1.
    while (!session.Done()) {
        const double delta = session.BeforeFrame(engine, kFrameTime);
        engine.Frame(delta);
        if (StoppedByFatalError(engine)) return 2;
        if (!session.AfterFrame(engine)) return 1;
    }
    return session.Finish(engine);
}

int RunHeadless(const Options& given) {
    // Everything below reads this copy and not `given`, so the session, the engine and the loops
    // work from one set of options.
    Options options = given;
    auto session = ReplaySession::Begin(options);
    if (!session) {
        std::fprintf(stderr, "propstorm: %s\n", session.error().c_str());
        return 2;
    }
    // Empty until the callback runs, since the sounds folder is known only once there is an engine
    // to ask for its asset root. LoadSounds dereferences it, so StartEngine must have called back
    // before it returns an engine.
    std::optional<ClipLoader> clips;  // synthesised while the start scene is built
    std::unique_ptr<Engine> started = StartEngine(
        options, [&](const Engine& engine) { clips.emplace(engine.assetRoot() / "sounds"); });
    if (!started) return 2;
    Engine& engine = *started;
    // Pointer events reach the UI as in a window (the pilot taps and drags through them); the
    // draw list nobody reads here is not built.
    InstallHeadlessUi(engine);
    // Has an exit code of its own, so that a script can tell a data folder in use from the other
    // start failures, which return 2.
    if (!OpenSavedData(engine, options)) return kExitDataFolderInUse;
    LoadSounds(engine, *clips);
    if (!session->Opened(engine, true)) return 2;
    // The order decides which mode wins. Replay is tested first because options taken from a
    // recording may also hold a level; a level run comes before autoplay, so --level with
    // --autoplay and --rounds plays the level without a pilot.
    if (session->replaying()) return RunReplay(engine, *session);
    if (options.level > 0) return RunLevel(engine, options, *session);
    if (options.autoplay && options.rounds > 0) return RunAutoplay(engine, options, *session);

    std::optional<Autopilot> pilot;
    if (options.autoplay) pilot.emplace(*options.autoplay);
    // With --frames 0 the loop is skipped and the summary describes the scene as it was started.
    for (int frame = 0; frame < options.frames; ++frame) {
        if (pilot && !FullScreenAdUp(engine)) pilot->BeforeFrame(engine);
        session->BeforeFrame(engine, kFrameTime);
        engine.Frame(kFrameTime);
        if (StoppedByFatalError(engine)) return 2;
        session->AfterFrame(engine);
    }
    // The state hash is taken after the last frame and padded to 16 hex digits, so the summaries
    // of two runs can be compared as plain text.
    std::printf("%s\n",
                fmt::format("headless: {} frames, {:.2f} game s, scene {}, {} objects, seed {}, "
                            "language {} (texts {}), state {:016x}",
                            options.frames, engine.time().time(), engine.activeScene().name(),
                            engine.objectCount(), options.seed, Device::SystemLanguage(),
                            QvTools::DeviceLanguageCode(), StateHash(engine))
                    .c_str());
    return session->Finish(engine);
}

}  // namespace ps::app
