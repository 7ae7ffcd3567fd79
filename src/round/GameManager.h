// GameManager: the game scene's round controller. It registers the fighters, keeps the score
// table (stable, highest first), counts 2, 1, START! down, tells every round listener that the
// round starts and ends, decides win or loss (won only when the player leads and is alive), plays
// the end effects, shows the win or lose popup two game seconds later, and advances (or undoes)
// the stored level progression: levels 0 and 1 are played once, then play loops from 2 to the
// last. Every round is a fresh load of the game scene, so one controller lives one round.
// With _computerOnly (the demo arena, `--level N`) there is no player: it plays the requested
// level, keeps the camera and the markers on the leader, saves nothing, shows no popup, asks for
// no ad, and with _loop loads its scene again for the next level. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contracts/IGlobalListener.h"
#include "contracts/IRoundController.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "round/RoundVerdict.h"

namespace ps {

class CameraFollow;
class LevelSounds;
class LevelsController;
class NavigationManager;
class Player;

class GameManager : public Component,
                    public IGlobalListener,
                    public IRoundController,
                    public IRoundDecider {
public:
    enum class RoundState : std::int32_t { Prepare = 0, Go = 1, End = 2 };
    using ScoreTable = std::vector<std::pair<Character*, float>>;

    std::vector<Ref<Character>> _characters;  // every fighter, the player's included, once each
    Ref<Player> _player;
    std::vector<Ref<ParticleSystem>> _winParticles;
    std::vector<std::string> _winSounds;   // clips
    std::vector<std::string> _loseSounds;  // clips
    Ref<CameraFollow> _cameraFollow;
    Ref<LevelsController> _levelsController;
    Ref<LevelSounds> _levelSounds;
    bool _computerOnly = false;    // computer fighters only, on the requested level
    bool _loop = false;            // computer-only: the next level follows each one
    float _nextLevelDelay = 4.0f;  // [game s] from a looping round's end to the next level
    // Computer-only, optional: the off-screen markers measure from the leader.
    Ref<NavigationManager> _navigationManager;

    struct FighterResult {
        Character* fighter;
        std::int32_t props;  // props this fighter broke (weapon and tornado), barrels included
        float score;
    };

    // The live round controller (the contract's pointer; GameManager is its only implementer).
    static GameManager* Instance() { return static_cast<GameManager*>(IRoundController::Instance()); }
    // The level index a computer-only round plays (clamped to the list); a looping one moves it on.
    static void RequestLevel(std::int32_t index) { _requestedLevel = index; }
    std::int32_t CurrentLevel() const { return _currentLevel; }
    std::int32_t FakeCurrentLevel() const { return _fakeCurrentLevel; }
    RoundState roundState() const { return _roundState; }
    // The score table as it stands (fighters freed meanwhile left out).
    ScoreTable Scores() const;
    // The same, written into `out` (cleared first).
    void FillScores(ScoreTable& out) const;
    // The fighter at the top of the score table when the round was decided (null before): the
    // table is sorted highest first and a tie keeps the earlier leader ahead. Every listener hears
    // it in OnRoundEnd.
    Character* Winner() const { return _winner.get(); }
    // Whether the round was won: the player is the winner and alive (false before the end).
    bool won() const { return _won; }
    // Coins the player picked up in this round.
    float RoundCoins() const override { return _roundCoins; }
    // Every fighter of _characters in that order (freed ones left out) with its broken props and
    // score, as counted until the verdict.
    std::vector<FighterResult> Results() const;
    // Whether the round ended because the level's props were all broken.
    bool levelCompleted() const { return _levelCompleted; }
    // Game seconds from the round's start to its end (or to now); 0 when it never started.
    double roundSeconds() const;

    // Starts the countdown (the main menu's play button); once per round: a second call while a
    // countdown runs or after the round started does nothing.
    void StartGame() override;
    void AddListener(IGlobalListener* listener);
    // Asks for the end of the round (level cleared, or the player died). The round is decided
    // once, when the frame in which it was asked for is over, so that every strike of that frame
    // (the one that broke the last prop among them) is in the table first.
    void End() override;
    // The next round: the game scene again, through the loading scene. Computer-only: the next
    // level of the list, by loading this scene again.
    void NextLevel() override;
    // Reloads the game scene; after a won round (`win`) it first undoes that round's advance.
    void Restart(bool win) override;

    // Decides the round asked to end (see RoundVerdict): the winner, the listeners, the end effects.
    void DecideRound() override;

    void OnRoundStart() override;
    void OnRoundEnd(Character*) override {}
    void OnPause() override {}
    void OnContinue() override {}

    void onCreate() override;
    void onBegin() override;
    void onLateTick() override;
    void onDisabled() override { _listeners.clear(); }
    void onDestroyed() override;

    // Whether the start interstitial was shown in this run of the application.
    static bool startAdsShowed() { return _startAdsShowed; }
    static void ResetForTests();

    static void Reflect(TypeBuilder<GameManager>& t);

private:
    Routine Countdown();
    Routine ShowFinalPopup(bool win);
    Routine NextLevelLater();
    void OnScoreChanged(Character* owner, float value);
    void SortScores();
    void OnWin();
    void OnLose();
    void SetNextLevel();
    // A stored level outside the list is put back inside it (logged) before the level starts.
    void KeepLevelInList();

    static inline bool _startAdsShowed = false;
    static inline std::int32_t _requestedLevel = 0;

    std::int32_t _currentLevel = 0;
    std::int32_t _fakeCurrentLevel = 1;
    std::int32_t _fakeBeforeWin = 1;  // what Restart after a win gives back
    std::int32_t _prevLevel = 0;
    RoundState _roundState = RoundState::Prepare;
    std::vector<std::pair<Ref<Character>, float>> _scores;
    std::vector<std::pair<Ref<Character>, std::int32_t>> _brokenProps;  // _characters order
    // The table handed to the HUD when a score changes; emptied after each use (it holds raw
    // pointers), kept for its storage.
    ScoreTable _hudTable;
    std::vector<Ref<IGlobalListener>> _listeners;
    bool _scoreboardBound = false;
    bool _countdownStarted = false;
    bool _won = false;
    bool _endAsked = false;
    bool _levelCompleted = false;
    std::optional<double> _startTime, _endTime;  // game time of the round's start and verdict
    Ref<Character> _winner;
    float _roundCoins = 0.0f;
};

template <>
struct EnumNames<GameManager::RoundState> {
    static constexpr std::array<std::pair<GameManager::RoundState, const char*>, 3> values{
        {{GameManager::RoundState::Prepare, "Prepare"},
         {GameManager::RoundState::Go, "Go"},
         {GameManager::RoundState::End, "End"}}};
};

}  // namespace ps
