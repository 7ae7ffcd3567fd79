#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "persistence/GameKeys.h"
#include "persistence/StaticData.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "platform/ui/Button.h"
#include "camera/CameraFollow.h"
#include "fighters/MeleeWeapon.h"
#include "round/RoundTestSupport.h"
#include "support/LogCapture.h"
#include "markers/NavigationManager.h"

namespace ps {
namespace {

using test::CountingLosePopup;
using test::CountingWinPopup;
using test::RoundJournal;
using test::RoundWorld;
using Journal = std::vector<std::string>;

// The countdown label as the player sees it: its text, or "-" while it is hidden.
std::string Shown(RoundWorld& r) {
    // The active flag is checked first, so text left over in a hidden label does not count as
    // shown.
    return r.countdown().object().activeSelf() ? r.countdown().text : "-";
}

TEST(GameManagerTest, CountdownShowsTwoOneStartOneSecondApartAndOnlyThenStartsTheRound) {
    RoundWorld r;
    r.Load(3);
    // The first level starts without the menu.
    EXPECT_FALSE(r.screen<MainMenuScreen>().object().activeSelf());
    EXPECT_TRUE(r.screen<GameplayScreen>().object().activeSelf());
    const double begun = r.world.engine().time().time();
    std::vector<std::pair<std::string, double>> seen;  // each change of the label, with its time
    std::string last = Shown(r);
    while (r.world.engine().time().time() - begun < 5.0) {
        r.world.Step();
        if (const std::string now = Shown(r); now != last) {
            seen.emplace_back(now, r.world.engine().time().time() - begun);
            last = now;
        }
        if (r.round().roundState() == GameManager::RoundState::Prepare) {
            EXPECT_EQ(RoundJournal(), Journal{}) << "round start before the countdown ended";
        }
    }
    ASSERT_EQ(seen.size(), 4u);
    const char* expected[] = {"2", "1", "START!", "-"};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, expected[i]);
        EXPECT_NEAR(seen[i].second, 1.0 + static_cast<double>(i), test::TestWorld::kFrame + 1e-9)
            << i;
    }
    // Every fighter heard the start while the controller was still preparing; the controller last.
    EXPECT_EQ(RoundJournal(), (Journal{"Red start (Prepare, countdown hidden)",
                                       "Blue start (Prepare, countdown hidden)"}));
    EXPECT_EQ(r.round().roundState(), GameManager::RoundState::Go);
    EXPECT_EQ(r.player().state(), Character::State::Go);
    EXPECT_TRUE(r.player()._characterInput->enabled());
}

// Mended: a second play tap during the menu's fade out starts no second countdown, and a round
// that ended during the countdown (the player fell) is not started afterwards.
TEST(GameManagerTest, TheRoundStartsOnceAndNeverAfterItEnded) {
    {
        RoundWorld r;
        r.Load(3);
        r.round().StartGame();  // the first level already counts down by itself
        r.world.StepSeconds(4.5);
        EXPECT_EQ(RoundJournal(), (Journal{"Red start (Prepare, countdown hidden)",
                                           "Blue start (Prepare, countdown hidden)"}));
        r.round().StartGame();
        r.world.StepSeconds(4.5);
        EXPECT_EQ(RoundJournal().size(), 2u) << "no second round start";
    }
    RoundWorld r;
    r.Load(3);
    r.world.StepSeconds(1.5);
    r.player().GetDamage();  // dies during the countdown: the round is over, lost
    r.world.Step();
    ASSERT_EQ(r.round().roundState(), GameManager::RoundState::End);
    r.world.StepSeconds(3.0);
    EXPECT_EQ(r.round().roundState(), GameManager::RoundState::End);
    EXPECT_TRUE(r.player().IsDead()) << "the countdown's end does not raise the dead";
    for (const std::string& line : RoundJournal()) EXPECT_EQ(line.find("start"), std::string::npos) << line;
}

// Who leads when the round ends, and whether it is won: only a living, leading player wins.
TEST(GameManagerTest, TheLeaderHearsTheEndAndOnlyALivingLeadingPlayerWins) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, float>> scores;  // in the order they are reported
        enum { PlayerDies, LevelCleared } how;
        const char* leader;
        bool won;
    };
    const Case cases[] = {
        {"player leads, then dies", {{"Red", 5}, {"You", 10}}, Case::PlayerDies, "You", false},
        {"an AI fighter leads the cleared level",
         {{"You", 5}, {"Blue", 15}},
         Case::LevelCleared,
         "Blue",
         false},
        {"tie: the earlier leader stays ahead",
         {{"Red", 5}, {"You", 5}},
         Case::LevelCleared,
         "Red",
         false},
        {"tie: the player got there first",
         {{"You", 5}, {"Red", 3}, {"Red", 2}},
         Case::LevelCleared,
         "You",
         true},
        {"nobody scored: the first fighter listed", {}, Case::LevelCleared, "You", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoundWorld r;
        r.Load(3);
        r.world.StepSeconds(4.1);
        ASSERT_EQ(r.round().roundState(), GameManager::RoundState::Go);
        RoundJournal().clear();
        for (const auto& [name, value] : c.scores) r.Score(name, value);
        if (c.how == Case::PlayerDies)
            r.player().GetDamage();
        else
            r.levels().currentLevel()->_props.front()->GetDamage();
        r.world.Step();  // decided once the frame is over

        EXPECT_EQ(r.round().roundState(), GameManager::RoundState::End);
        EXPECT_EQ(r.round().Scores().front().first->object().name(), c.leader);
        EXPECT_EQ(RoundJournal(), (Journal{std::string("Red end: ") + c.leader,
                                           std::string("Blue end: ") + c.leader}));
        EXPECT_EQ(r.round().won(), c.won);
        EXPECT_EQ(r.round().FakeCurrentLevel(), c.won ? 2 : 1);
        r.world.StepSeconds(2.1);
        EXPECT_EQ(r.screen<CountingWinPopup>().shows, c.won ? 1 : 0);
        EXPECT_EQ(r.screen<CountingLosePopup>().shows, c.won ? 0 : 1);
    }
}

// The hammer blow that breaks the level's last prop ends the round; the points it earns are in
// the table the round is decided on, and nothing reported later changes that table.
TEST(GameManagerTest, TheStrikeThatClearsTheLevelCountsAndTheTableStaysAsDecided) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, float>> before;  // scores reported before the strike
        const char* striker;                                // breaks the last prop (5 a prop)
        const char* leader;
        float lead;
        bool won;
    };
    const Case cases[] = {
        {"the player overtakes with the last strike", {{"Red", 3}}, "You", "You", 5, true},
        {"a computer fighter clears it, another leads", {{"Blue", 8}}, "Red", "Blue", 8, false},
        {"a computer fighter clears it, nobody had scored", {}, "Red", "Red", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoundWorld r;
        r.Load(3);
        r.world.StepSeconds(4.1);
        ASSERT_EQ(r.round().roundState(), GameManager::RoundState::Go);
        RoundJournal().clear();
        for (const auto& [name, value] : c.before) r.Score(name, value);
        auto* hammer = dynamic_cast<MeleeWeapon*>(r.fighter(c.striker)._characterWeapon.get());
        ASSERT_NE(hammer, nullptr);
        hammer->AddDamageReceiver(r.levels().currentLevel()->_props.front().get());
        hammer->Attack();
        r.world.Step();

        ASSERT_EQ(r.round().roundState(), GameManager::RoundState::End);
        EXPECT_EQ(r.round().Scores().front().first->object().name(), c.leader);
        EXPECT_EQ(r.round().Scores().front().second, c.lead);
        EXPECT_EQ(RoundJournal(), (Journal{std::string("Red end: ") + c.leader,
                                           std::string("Blue end: ") + c.leader}));
        EXPECT_EQ(r.round().won(), c.won);

        // Strikes after the verdict (a barrel, a fighter still swinging) change nothing.
        const GameManager::ScoreTable decided = r.round().Scores();
        r.Score("You", 50);
        r.Score("Blue", 60);
        r.world.Step();
        EXPECT_EQ(r.round().Scores(), decided);
        EXPECT_EQ(r.round().won(), c.won);
        r.world.StepSeconds(2.1);
        EXPECT_EQ(r.screen<CountingWinPopup>().shows, c.won ? 1 : 0);
        EXPECT_EQ(r.screen<CountingLosePopup>().shows, c.won ? 0 : 1);
    }
}

TEST(GameManagerTest, AWinAdvancesBeforeThePopupTwoSecondsLaterAndASecondEndChangesNothing) {
    RoundWorld r;
    r.Load(6);
    r.world.StepSeconds(4.1);
    r.Score("You", 10);
    r.round().End();
    r.world.Step();
    // Stored at once, popup not yet.
    EXPECT_EQ(r.Stored(GameKeys::CURRENT_LEVEL), 1);
    EXPECT_EQ(r.Stored(GameKeys::FAKE_CURRENT_LEVEL), 2);
    r.world.StepSeconds(1.9);
    EXPECT_EQ(r.screen<CountingWinPopup>().shows, 0);
    // Ending again, by the level or by the player's death, neither advances nor shows more.
    RoundJournal().clear();
    r.round().End();
    r.player().GetDamage();
    r.world.StepSeconds(0.2);
    EXPECT_EQ(r.screen<CountingWinPopup>().shows, 1);
    r.world.StepSeconds(3);
    EXPECT_EQ(r.screen<CountingWinPopup>().shows, 1);
    EXPECT_EQ(r.screen<CountingLosePopup>().shows, 0);
    EXPECT_EQ(RoundJournal(), Journal{});
    EXPECT_TRUE(r.round().won());
    EXPECT_EQ(r.Stored(GameKeys::CURRENT_LEVEL), 1);
    EXPECT_EQ(r.Stored(GameKeys::FAKE_CURRENT_LEVEL), 2);
}

// Won rounds one after the other, each in a freshly loaded game scene.
TEST(GameManagerTest, WinsPlayTheFirstTwoLevelsOnceThenLoopAndAShortListWraps) {
    struct Case {
        int levels;
        std::vector<int> played;
    };
    for (const Case& c : {Case{6, {0, 1, 2, 3, 4, 5, 2, 3, 4, 5, 2, 3}}, Case{2, {0, 1, 0, 1, 0}},
                          Case{1, {0, 0, 0}}}) {
        SCOPED_TRACE(c.levels);
        RoundWorld r;
        r.Load(c.levels);
        for (std::size_t round = 0; round < c.played.size(); ++round) {
            SCOPED_TRACE(round);
            EXPECT_EQ(r.round().CurrentLevel(), c.played[round]);
            EXPECT_EQ(r.round().FakeCurrentLevel(), static_cast<int>(round) + 1);
            EXPECT_EQ(r.activeLevel(), "L" + std::to_string(c.played[round]));
            r.round().End();  // nobody scored: the player, listed first, leads and is alive
            r.world.Step();
            ASSERT_TRUE(r.round().won());
            r.round().NextLevel();
            r.ThroughLoading();
        }
        EXPECT_EQ(r.Stored(GameKeys::FAKE_CURRENT_LEVEL), static_cast<int>(c.played.size()) + 1);
    }
}

TEST(GameManagerTest, RestartAfterAWinGivesBothValuesBackAndALossChangesNothing) {
    RoundWorld r;
    ASSERT_TRUE(r.world.engine().prefs().SetInt(GameKeys::CURRENT_LEVEL, 5));
    ASSERT_TRUE(r.world.engine().prefs().SetInt(GameKeys::FAKE_CURRENT_LEVEL, 6));
    r.Load(6);
    r.round().End();
    r.world.Step();
    ASSERT_TRUE(r.round().won());
    EXPECT_EQ(r.Stored(GameKeys::CURRENT_LEVEL), 2);
    EXPECT_EQ(r.Stored(GameKeys::FAKE_CURRENT_LEVEL), 7);
    r.round().Restart(true);
    r.ThroughLoading();
    EXPECT_EQ(r.Stored(GameKeys::CURRENT_LEVEL), 5);
    EXPECT_EQ(r.Stored(GameKeys::FAKE_CURRENT_LEVEL), 6);
    EXPECT_EQ(r.round().CurrentLevel(), 5);
    EXPECT_EQ(r.round().FakeCurrentLevel(), 6);
    EXPECT_EQ(r.activeLevel(), "L5");

    r.Score("Red", 1);
    r.round().End();
    r.world.Step();
    ASSERT_FALSE(r.round().won());
    EXPECT_EQ(r.Stored(GameKeys::CURRENT_LEVEL), 5);
    EXPECT_EQ(r.Stored(GameKeys::FAKE_CURRENT_LEVEL), 6);
    r.round().Restart(false);
    r.ThroughLoading();
    EXPECT_EQ(r.round().CurrentLevel(), 5);
    EXPECT_EQ(r.round().FakeCurrentLevel(), 6);
    EXPECT_EQ(r.activeLevel(), "L5");
}

// A preferences file edited by hand holds a level the list does not have: the game plays a level
// of the loop instead, says so, and stores what it plays; the shown level number is untouched.
TEST(GameManagerTest, AStoredLevelOutsideTheListIsPutBackIntoTheLoop) {
    struct Case {
        int stored;
        int levels;
        int played;
        int next;  // after a win
    };
    // A negative one never gets here: it reads as 0 (LevelCountersTest).
    for (const Case& c : {Case{9, 6, 5, 2}, Case{6, 6, 2, 3}, Case{9, 2, 1, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.stored << " of " << c.levels);
        RoundWorld r;
        test::TempDir data;
        PrefsStore::Open(data.path()).reset();
        {
            ps::testing::RawDb raw(data / "prefs.db");
            ASSERT_TRUE(raw.Exec("INSERT INTO prefs VALUES('current_level', 0, " +
                                 std::to_string(c.stored) + "), ('fake_current_level', 0, 8)"));
        }
        r.world.engine().SetPrefs(PrefsStore::Open(data.path()));
        ASSERT_EQ(r.Stored(GameKeys::CURRENT_LEVEL), c.stored);
        test::LogCapture log;
        r.Load(c.levels);
        EXPECT_EQ(log.CountAt("error", "stored level " + std::to_string(c.stored)), 1)
            << log.Text();
        EXPECT_EQ(log.CountAt("error", "LevelsController"), 0) << log.Text();
        EXPECT_EQ(r.round().CurrentLevel(), c.played);
        EXPECT_EQ(r.activeLevel(), "L" + std::to_string(c.played));
        EXPECT_EQ(r.Stored(GameKeys::CURRENT_LEVEL), c.played);
        EXPECT_EQ(r.Stored(GameKeys::FAKE_CURRENT_LEVEL), 8);

        r.round().End();
        r.world.Step();
        ASSERT_TRUE(r.round().won());
        r.world.engine().SetPrefs(PrefsStore::OpenInMemory());  // closes the file
        auto reopened = PrefsStore::Open(data.path());
        EXPECT_EQ(reopened->GetInt(GameKeys::CURRENT_LEVEL, -99), c.next);
        EXPECT_EQ(reopened->GetInt(GameKeys::FAKE_CURRENT_LEVEL, -99), 9);
    }
}

TEST(GameManagerTest, FirstRunStartsAtOnceAndClearsFirstLoadLaterRoundsWaitForPlay) {
    RoundWorld r;
    r.Load(3);
    EXPECT_FALSE(StaticData::FirstLoad());
    EXPECT_EQ(r.Stored(GameKeys::FIRST_LOAD), 0);
    r.round().End();
    r.world.Step();
    r.round().NextLevel();
    r.ThroughLoading();
    ASSERT_EQ(r.round().FakeCurrentLevel(), 2);
    RoundJournal().clear();
    // The menu waits for its play button; nothing counts down meanwhile.
    r.world.StepSeconds(6);
    EXPECT_TRUE(r.screen<MainMenuScreen>().object().activeSelf());
    EXPECT_EQ(r.round().roundState(), GameManager::RoundState::Prepare);
    EXPECT_EQ(RoundJournal(), Journal{});
    r.screen<MainMenuScreen>()._playButton->Click();
    r.world.StepSeconds(3.9);
    EXPECT_EQ(r.round().roundState(), GameManager::RoundState::Prepare);
    r.world.StepSeconds(0.2);
    EXPECT_EQ(r.round().roundState(), GameManager::RoundState::Go);
    EXPECT_FALSE(r.screen<MainMenuScreen>().object().activeSelf());
}

TEST(GameManagerTest, EachCoinThePlayerPicksUpAddsExactlyOne) {
    RoundWorld r;
    // Starting from 7 tells adding apart from overwriting: three coins must give 10, not 3.
    ASSERT_TRUE(r.world.engine().prefs().SetFloat(GameKeys::COINS, 7.0f));
    r.Load(3);
    for (int n = 0; n < 3; ++n) r.player().OnPickupCoin.Raise();
    EXPECT_EQ(StaticData::Money(), 10.0f);
}

// Computer fighters only (the demo arena, --level): the asked-for level, clamped to the list, is
// played at once; the camera and the markers keep to the leader; every break counts until the
// verdict; nothing is saved, no popup shows; the loop goes on to the next level, wrapping.
TEST(GameManagerTest, AComputerOnlyRoundPlaysTheAskedLevelSavesNothingAndLoopsToTheNext) {
    const struct {
        int asked;
        const char* played;
        const char* next;
    } cases[] = {{1, "L1", "L2"}, {7, "L2", "L0"}, {-3, "L0", "L1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        RoundWorld r;
        std::string scene = RoundWorld::Scene(
            3, "",
            R"({"id": "cam", "name": "Cam", "components": [{"type": "CameraFollow"}]},
               {"id": "markers", "name": "Markers", "components": [{"type": "NavigationManager"}]},)");
        const std::string from =
            R"("_characters": ["player", "red", "blue"], "_player": "player", "_levelsController": "levels")";
        scene.replace(scene.find(from), from.size(),
                      R"("_computerOnly": true, "_loop": true, "_nextLevelDelay": 3,
                         "_characters": ["red", "blue"], "_levelsController": "levels",
                         "_cameraFollow": "cam", "_navigationManager": "markers")");
        GameManager::RequestLevel(c.asked);
        r.world.LoadScene("Game", scene);
        const double loaded = r.world.engine().time().time();
        EXPECT_EQ(r.activeLevel(), c.played);
        EXPECT_FALSE(r.screen<MainMenuScreen>().object().activeSelf());
        EXPECT_TRUE(r.screen<GameplayScreen>().object().activeSelf());

        r.world.StepSeconds(4.1);
        ASSERT_EQ(r.round().roundState(), GameManager::RoundState::Go);
        EXPECT_EQ(RoundJournal(), (Journal{"Red start (Prepare, countdown hidden)",
                                           "Blue start (Prepare, countdown hidden)"}));
        r.Score("Blue", 10);
        r.world.Step();
        const SceneObject* blue = &r.fighter("Blue").object();
        EXPECT_EQ(r.world.engine().FindFirst<CameraFollow>()->Target(), blue);
        EXPECT_EQ(r.world.engine().FindFirst<NavigationManager>()->_player.get(), blue);

        auto* hammer = dynamic_cast<MeleeWeapon*>(r.fighter("Red")._characterWeapon.get());
        ASSERT_NE(hammer, nullptr);
        hammer->AddDamageReceiver(r.levels().currentLevel()->_props.front().get());
        hammer->Attack();
        const double struck = r.world.engine().time().time();
        r.world.Step();
        ASSERT_EQ(r.round().roundState(), GameManager::RoundState::End);
        EXPECT_TRUE(r.round().levelCompleted());
        const double seconds = r.round().roundSeconds();
        EXPECT_NEAR(seconds, struck - (loaded + 4.0), test::TestWorld::kFrame + 1e-9);
        const std::vector<GameManager::FighterResult> results = r.round().Results();
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0].fighter->object().name(), "Red");
        EXPECT_EQ(results[0].props, 1);
        EXPECT_EQ(results[0].score, 5.0f);
        EXPECT_EQ(results[1].fighter->object().name(), "Blue");
        EXPECT_EQ(results[1].props, 0);
        EXPECT_EQ(results[1].score, 10.0f);
        EXPECT_EQ(r.round().Winner(), &r.fighter("Blue"));
        EXPECT_FALSE(r.round().won());

        // No popup where the player's round shows one; the scene comes again after the delay, with
        // the next level.
        const GameManager* decided = &r.round();
        r.world.StepSeconds(2.9);
        ASSERT_EQ(GameManager::Instance(), decided);
        EXPECT_EQ(r.round().roundSeconds(), seconds);
        EXPECT_EQ(r.screen<CountingWinPopup>().shows, 0);
        EXPECT_EQ(r.screen<CountingLosePopup>().shows, 0);
        r.world.StepSeconds(0.2);
        ASSERT_NE(GameManager::Instance(), nullptr);
        EXPECT_NE(GameManager::Instance(), decided);
        EXPECT_EQ(r.activeLevel(), c.next);
        for (const char* key : {GameKeys::CURRENT_LEVEL, GameKeys::FAKE_CURRENT_LEVEL,
                                GameKeys::FIRST_LOAD, GameKeys::COINS})
            EXPECT_FALSE(r.world.engine().prefs().HasKey(key)) << key;
    }
}

}  // namespace
}  // namespace ps
