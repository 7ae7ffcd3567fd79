// The arena's director until the round controller exists: it plays one level with computer
// fighters only. At onBegin it activates the level (through the level registry), stands the
// fighters on the level's spawn points, shows the HUD and counts 2, 1, START! down; then it starts
// the round for every fighter, keeps the score table (stable, highest first) and each fighter's
// count of broken props, points the camera at the leader, and ends the round for everyone when
// the level's props are all broken (decided as the next frame starts, so every strike of the last
// frame counts; later ones do not). With _loop (the demo) it goes on to the next level a few
// seconds later by loading its scene again. Lives in the program, not the game library; it writes
// no saved data. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "round/RoundVerdict.h"

namespace ps {

class CameraFollow;
class Character;
class GameplayScreen;
class LevelsController;
class NavigationManager;

class ArenaDirector : public Component, public IRoundDecider {
public:
    Ref<LevelsController> _levelsController;
    std::vector<Ref<Character>> _characters;  // score table order; spawn points in this order
    Ref<CameraFollow> _cameraFollow;          // optional: follows the leader
    Ref<NavigationManager> _navigationManager;  // optional: its markers measure from the leader
    bool _loop = false;                       // go on to the next level after each one
    float _nextLevelDelay = 4.0f;             // [game s] from the end to the next level

    struct FighterResult {
        Character* fighter;
        std::int32_t props;  // props this fighter broke (weapon and tornado), barrels included
        float score;
    };

    // The level index the next arena plays (until then, the first). A looping director moves it on.
    static void RequestLevel(std::int32_t index) { requestedLevel_ = index; }
    static std::int32_t RequestedLevel() { return requestedLevel_; }

    bool roundStarted() const { return started_; }
    bool roundOver() const { return ended_; }
    bool levelCompleted() const { return completed_; }
    // Game seconds since the round started (frozen at its end); 0 before.
    double roundSeconds() const;
    // In _characters order.
    std::vector<FighterResult> Results() const;
    std::int32_t levelIndex() const { return levelIndex_; }

    void onBegin() override;
    void onLateTick() override;
    // The round asked to end is decided (see RoundVerdict): every fighter hears the leader.
    void DecideRound() override;

    static void Reflect(TypeBuilder<ArenaDirector>& t);

private:
    Routine Countdown();
    Routine NextLevel();
    void StandOnSpawns();
    void OnScoreChanged(Character* owner, float value);
    void End();

    static inline std::int32_t requestedLevel_ = 0;

    struct Row {
        Ref<Character> fighter;
        float score = 0.0f;
        std::int32_t props = 0;
    };
    std::vector<Row> rows_;       // _characters order
    std::vector<std::size_t> table_;  // rows by score, highest first (stable)
    Ref<GameplayScreen> screen_;
    std::int32_t levelIndex_ = 0;
    double startTime_ = 0.0;
    double endTime_ = 0.0;
    bool started_ = false;
    bool endAsked_ = false;
    bool ended_ = false;
    bool completed_ = false;
};

void RegisterAppTypes();

}  // namespace ps
