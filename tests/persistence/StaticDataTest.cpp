/*
 * Tests the static store of player data: money, sound and vibration switches, ads, pause and the
 * settings panel's values. Each value has a side in memory and a side in the prefs store, and the
 * tests change one to see what the other does. Most of the fixture's tests use the store the world
 * starts with; those about restarts and failures put in their own with SetPrefs. To imitate a
 * restart, a test swaps the store, calls ResetForTests to forget the values in memory, and reads
 * again.
 */
#include "persistence/StaticData.h"

#include <gtest/gtest.h>

#include <optional>

#include "persistence/GameKeys.h"
#include "platform/audio/SoundSystem.h"
#include "platform/prefs/FaultyVfs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "ads/AdsController.h"
#include "round/RoundTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

// Writes into a vector shared by several listeners, so the order of the calls can be checked. The
// amount is cut to a whole number: 2.5 is recorded as "b:2". The vector is borrowed and has to
// outlive the listener.
struct MoneyListener : IChangeMoneyListener {
    std::vector<std::string>* calls;
    std::string name;
    MoneyListener(std::vector<std::string>* c, std::string n) : calls(c), name(std::move(n)) {}
    void OnMoneyChange(float v) override { calls->push_back(name + ":" + std::to_string(int(v))); }
};

struct AdsListener : IDisableAdsListener {
    int calls = 0;
    void OnAdsDisabled() override { ++calls; }
};

class StaticDataTest : public ::testing::Test {
protected:
    // Declared first, because the two references below are initialised from it.
    test::TestWorld world;
    // Refers to the store the world starts with and does not follow SetPrefs. Tests that swap the
    // store ask the engine for it again.
    PrefsStore& prefs = world.engine().prefs();
    SoundManager& sound = SoundOf(world.engine());
};

TEST_F(StaticDataTest, FreshInstallationReadsTheDefaults) {
    StaticData::Init();
    EXPECT_EQ(StaticData::Money(), 0.0f);
    EXPECT_EQ(prefs.GetInt(GameKeys::CURRENT_LEVEL, 0), 0);
    EXPECT_EQ(StaticData::CurrentFakeLevel(), 1.0f);
    EXPECT_TRUE(StaticData::SoundsEnabled());
    EXPECT_TRUE(StaticData::VibrationEnabled());
    EXPECT_FALSE(StaticData::AdsDisabled());
    EXPECT_TRUE(StaticData::FirstLoad());
    StaticData::SetFirstLoad(false);
    EXPECT_FALSE(StaticData::FirstLoad());
    // The fallback passed here is 1, the opposite of the expected value, so a key that was never
    // written cannot pass for a stored 0. Later checks choose their fallback the same way.
    EXPECT_EQ(prefs.GetInt(GameKeys::FIRST_LOAD, 1), 0);
}

TEST_F(StaticDataTest, AddMoneyAddsToTheStoredCoinsAndTellsListenersInOrder) {
    ASSERT_TRUE(prefs.SetFloat(GameKeys::COINS, 5.0f));
    std::vector<std::string> calls;
    MoneyListener a(&calls, "a"), b(&calls, "b");
    StaticData::AddChangeMoneyListener(&a);
    StaticData::AddChangeMoneyListener(&b);
    // Adding it again does not move it either: "a" is still told before "b".
    StaticData::AddChangeMoneyListener(&a);         // already present: one entry
    EXPECT_EQ(StaticData::LastMoneyValue(), 0.0f);  // nothing set yet this run...
    EXPECT_EQ(StaticData::Money(), 5.0f);           // ...while the store holds 5
    // The sum starts from the stored 5 and not from the last value of 0, which would give 1.
    StaticData::AddMoney(1.0f);
    EXPECT_EQ(prefs.GetFloat(GameKeys::COINS, 0.0f), 6.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:6", "b:6"}));

    StaticData::RemoveChangeMoneyListener(&a);
    StaticData::RemoveChangeMoneyListener(&a);  // absent: nothing happens
    calls.clear();
    StaticData::SetMoney(2.5f);
    EXPECT_EQ(prefs.GetFloat(GameKeys::COINS, 0.0f), 2.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:2"}));
    // The listeners are locals, so they leave the list before they go out of scope; otherwise it
    // would still hold their addresses.
    StaticData::RemoveChangeMoneyListener(&b);
}

TEST_F(StaticDataTest, StoredSoundOffSilencesOnlyGlobalSoundsUntilToggled) {
    ASSERT_TRUE(prefs.SetInt(GameKeys::SOUND_SETTINGS, 0));
    StaticData::Init();
    EXPECT_FALSE(StaticData::SoundsEnabled());
    EXPECT_EQ(sound.GlobalSoundsVolume(), 0.0f);
    EXPECT_EQ(sound.GlobalUISoundsVolume(), 1.0f);
    EXPECT_EQ(sound.GlobalMusicVolume(), 1.0f);
    // The stored switch and the toggle reach differently far. Read at Init, an off switch mutes
    // the global sounds alone; the first toggle brings them back to 1, and the second one,
    // switching off, takes UI sounds and music to 0 as well.
    StaticData::SetSound();
    EXPECT_TRUE(StaticData::SoundsEnabled());
    EXPECT_EQ(prefs.GetInt(GameKeys::SOUND_SETTINGS, 0), 1);
    EXPECT_EQ(sound.GlobalSoundsVolume(), 1.0f);
    StaticData::SetSound();
    EXPECT_EQ(sound.GlobalUISoundsVolume(), 0.0f);
    EXPECT_EQ(sound.GlobalMusicVolume(), 0.0f);
}

TEST_F(StaticDataTest, SecondInitIgnoresChangesToTheStore) {
    StaticData::Init();
    // Written straight to the store, past StaticData, so the values in memory know nothing of it.
    ASSERT_TRUE(prefs.SetInt(GameKeys::VIBRATION, 0));
    ASSERT_TRUE(prefs.SetInt(GameKeys::ADS_DISABLED, 1));
    StaticData::Init();
    EXPECT_TRUE(StaticData::VibrationEnabled());
    EXPECT_FALSE(StaticData::AdsDisabled());
    // The toggle works from memory: true becomes false and 0 is stored. Starting from the 0
    // already in the store it would have switched vibration on.
    StaticData::SetVibrations();
    EXPECT_FALSE(StaticData::VibrationEnabled());
    EXPECT_EQ(prefs.GetInt(GameKeys::VIBRATION, 1), 0);
}

TEST_F(StaticDataTest, DisableAdsNotifiesOnEveryCall) {
    AdsListener listener;
    StaticData::AddIDisableAdsListener(&listener);
    StaticData::DisableAds();
    // The ads are off already at this point, yet the listener is told again; listeners must cope
    // with repeated calls.
    StaticData::DisableAds();
    EXPECT_EQ(listener.calls, 2);
    EXPECT_TRUE(StaticData::AdsDisabled());
    EXPECT_EQ(prefs.GetInt(GameKeys::ADS_DISABLED, 0), 1);
    StaticData::RemoveIDisableAdsListener(&listener);
}

TEST_F(StaticDataTest, SetPauseFreezesGameTime) {
    StaticData::SetPause(true);
    EXPECT_EQ(world.engine().time().timeScale(), 0.0f);
    world.Step(10);
    // No frame ran before the pause, so the clock has to be at exactly zero after ten steps.
    EXPECT_EQ(world.engine().time().time(), 0.0);
    StaticData::SetPause(false);
    EXPECT_EQ(world.engine().time().timeScale(), 1.0f);
}

TEST_F(StaticDataTest, ValuesSurviveARestartOfTheStore) {
    test::TempDir data;
    {
        world.engine().SetPrefs(PrefsStore::Open(data.path()));
        StaticData::SetMoney(42.0f);
        StaticData::DisableAds();
    }
    world.engine().SetPrefs(PrefsStore::OpenInMemory());  // closes the file
    world.engine().SetPrefs(PrefsStore::Open(data.path()));
    // Has to come before Init: a second Init without it keeps the values in memory, and the test
    // would pass without reading the file.
    StaticData::ResetForTests();
    StaticData::Init();
    EXPECT_EQ(StaticData::Money(), 42.0f);
    EXPECT_TRUE(StaticData::AdsDisabled());
}

// While the file refuses writes (another process holds the lock past the wait, the disk is
// full) the purse stays right in memory and listeners hear it; the next write that gets through
// stores it, whether it is a money change or another setting.
TEST_F(StaticDataTest, MoneyStaysRightWhileWritesFailAndIsStoredLater) {
    for (const bool diskFull : {false, true}) {
        SCOPED_TRACE(diskFull ? "disk full" : "lock held");
        test::TempDir data;
        ps::testing::FaultScope faults({});
        std::optional<ps::testing::RawDb> locker;
        // The lock comes from a second connection: BEGIN IMMEDIATE keeps other writers out but
        // lets them read, so the stored 5 can still be looked at. The ASSERT leaves the lambda
        // only, not the test.
        auto fail = [&] {
            if (diskFull) {
                faults.Set({.diskFull = true});
            } else {
                locker.emplace(data / "prefs.db");
                ASSERT_TRUE(locker->Exec("BEGIN IMMEDIATE"));
            }
        };
        // Undoes both kinds of failure, whichever was set. Dropping the second connection ends its
        // open transaction and so frees the lock.
        auto heal = [&] {
            faults.Set({});
            locker.reset();
        };
        world.engine().SetPrefs(PrefsStore::Open(data.path()));
        PrefsStore& store = world.engine().prefs();
        // Without this a store that had fallen back to memory would take the writes, and no
        // failure would be tested.
        ASSERT_TRUE(store.persistent());
        ASSERT_TRUE(store.SetFloat(GameKeys::COINS, 5.0f));
        std::vector<std::string> calls;
        MoneyListener listener(&calls, "m");
        StaticData::AddChangeMoneyListener(&listener);

        fail();
        StaticData::AddMoney(1.0f);
        // The second addition must build on the 6 in memory. Starting from the file's 5 it would
        // give 6 again and lose a coin.
        StaticData::AddMoney(1.0f);
        EXPECT_EQ(calls, (std::vector<std::string>{"m:6", "m:7"}));
        EXPECT_EQ(StaticData::Money(), 7.0f);
        EXPECT_EQ(store.GetFloat(GameKeys::COINS, 0.0f), 5.0f);  // the file still holds 5
        heal();
        // 7 in memory plus 1 makes 8, so this one write also makes up for the two that failed.
        StaticData::AddMoney(1.0f);
        EXPECT_EQ(store.GetFloat(GameKeys::COINS, 0.0f), 8.0f);

        fail();
        StaticData::AddMoney(2.0f);
        heal();
        // The purse is at 10 in memory and 8 in the file. Storing the vibration switch carries the
        // waiting coins along.
        StaticData::SetVibrations();
        EXPECT_EQ(store.GetFloat(GameKeys::COINS, 0.0f), 10.0f);
        EXPECT_EQ(calls.back(), "m:10");
        StaticData::RemoveChangeMoneyListener(&listener);

        world.engine().SetPrefs(PrefsStore::OpenInMemory());  // closes the file
        // Opened afresh, so the 10 comes from the disk and not from the store that wrote it.
        EXPECT_EQ(PrefsStore::Open(data.path())->GetFloat(GameKeys::COINS, 0.0f), 10.0f);
        // The next pass has a new folder and a stored 5; coins left in memory from this pass would
        // spoil its sums.
        StaticData::ResetForTests();
    }
}

// No file at all this run: the coins still add up for as long as the game runs.
TEST_F(StaticDataTest, CoinsAddUpWithoutAFile) {
    test::TempDir data;
    ps::testing::WriteFile(data / "file", "x");
    // The parent is a regular file, so the folder cannot be made and the store falls back to
    // memory. The assertion below makes sure of that before any coins are counted.
    world.engine().SetPrefs(PrefsStore::Open(data / "file" / "propstorm"));
    ASSERT_EQ(world.engine().prefs().storage(), PrefsStorage::Fallback);
    std::vector<std::string> calls;
    MoneyListener listener(&calls, "m");
    StaticData::AddChangeMoneyListener(&listener);
    for (int n = 0; n < 3; ++n) StaticData::AddMoney(1.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"m:1", "m:2", "m:3"}));
    EXPECT_EQ(StaticData::Money(), 3.0f);
    StaticData::RemoveChangeMoneyListener(&listener);
}

// A stored coin count that is not a finite number reads as no coins.
TEST_F(StaticDataTest, NonFiniteStoredCoinsReadAsZero) {
    test::TempDir data;
    // Opened and closed once to create the table that the raw insert needs.
    PrefsStore::Open(data.path()).reset();
    {
        ps::testing::RawDb raw(data / "prefs.db");
        // 9e999 is too large for a double, so SQLite stores infinity. The inner scope closes this
        // connection before the store opens the file.
        ASSERT_TRUE(raw.Exec("INSERT INTO prefs VALUES('coins', 1, 9e999)"));
    }
    world.engine().SetPrefs(PrefsStore::Open(data.path()));
    EXPECT_EQ(StaticData::Money(), 0.0f);
    StaticData::AddMoney(1.0f);
    EXPECT_EQ(StaticData::Money(), 1.0f);
}

}  // namespace

// A purse edited by hand below zero reads as empty, said once; play goes on from there.
TEST_F(StaticDataTest, StoredCoinsBelowZeroReadAsZeroWithOneWarning) {
    struct Case {
        float stored;
        float read;
        bool warned;
    };
    // Negative zero is not less than zero, so it gives no warning; it compares equal to the
    // expected 0.
    for (const Case& c : {Case{-100.0f, 0.0f, true}, Case{-0.5f, 0.0f, true},
                          Case{-0.0f, 0.0f, false}, Case{12.5f, 12.5f, false}}) {
        SCOPED_TRACE(c.stored);
        // The reset and the new store make each case a first read, so the second negative value
        // has to warn again.
        StaticData::ResetForTests();
        world.engine().SetPrefs(PrefsStore::OpenInMemory());
        ASSERT_TRUE(world.engine().prefs().SetFloat(GameKeys::COINS, c.stored));
        test::LogCapture log;
        EXPECT_EQ(StaticData::Money(), c.read);
        EXPECT_EQ(StaticData::Money(), c.read);
        // The sum starts from the corrected value: with -100 stored the purse ends at 38, not at
        // -62, and that is also what gets stored.
        StaticData::AddMoney(38.0f);
        EXPECT_EQ(StaticData::Money(), c.read + 38.0f);
        EXPECT_EQ(world.engine().prefs().GetFloat(GameKeys::COINS, -1.0f), c.read + 38.0f);
        EXPECT_EQ(log.CountAt("warning", "coins"), c.warned ? 1 : 0) << log.Text();
    }
}

// The money and ads listeners are screens and the ads controller, which leave the lists in their
// own onDestroyed: a scene unload or a destroy leaves nothing behind to call.
TEST(StaticDataListenersTest, ListenersDestroyedByASceneUnloadAreNotCalled) {
    test::RoundWorld r;
    r.Load(3, "", R"({"name": "Ads", "components": [{"type": "AdsController"}]},)");
    r.world.Step(3);
    ASSERT_NE(AdsController::Instance(), nullptr);
    StaticData::AddMoney(1.0f);
    // The load below does not remove this object, so its listener would stay listed unless it is
    // destroyed here.
    r.world.engine().Destroy(AdsController::Instance()->object());  // kept across loads otherwise
    r.world.LoadScene("Empty", R"({"objects": []})");
    r.world.Step(2);
    ASSERT_EQ(r.world.engine().FindFirst<GameplayScreen>(true), nullptr);
    // A listener left in a list would be called through a freed pointer in this call or the next.
    // The purse goes on from 1 to 2.
    StaticData::AddMoney(1.0f);
    StaticData::DisableAds();
    EXPECT_EQ(StaticData::Money(), 2.0f);
}

TEST_F(StaticDataTest, TheSettingsPanelsValuesSurviveARestart) {
    EXPECT_FALSE(StaticData::ColourBlindPalette());  // a fresh data folder: the defaults
    EXPECT_EQ(StaticData::UiScalePercent(), 100);
    EXPECT_FALSE(StaticData::ReducedMotion());
    test::TempDir data;
    world.engine().SetPrefs(PrefsStore::Open(data.path()));
    StaticData::SetColourBlindPalette(true);
    StaticData::SetUiScalePercent(130);
    StaticData::SetReducedMotion(true);
    world.engine().SetPrefs(PrefsStore::OpenInMemory());  // closes the file
    world.engine().SetPrefs(PrefsStore::Open(data.path()));
    StaticData::ResetForTests();
    StaticData::Init();
    EXPECT_TRUE(StaticData::ColourBlindPalette());
    EXPECT_EQ(StaticData::UiScalePercent(), 130);
    EXPECT_TRUE(StaticData::ReducedMotion());
    // Unlike a value edited by hand, which stays stored as it is, one given to the setter is
    // clamped before it is stored: 900 goes in as 150.
    StaticData::SetUiScalePercent(900);  // a setter clamps too
    EXPECT_EQ(world.engine().prefs().GetInt(GameKeys::UI_SCALE, 0), 150);
}

// A hand-edited value reads as the default (a flag) or clamped (the scale), warns once however
// often it is read, and stays stored as it was until the player changes the setting.
TEST_F(StaticDataTest, BadStoredSettingsReadAsTheDefaultOrClampedWithOneWarning) {
    // The lambdas capture nothing, so they convert to plain function pointers and can share a
    // column with UiScalePercent; the flags are widened to 0 or 1 for that.
    const struct {
        const char* key;
        std::int32_t stored;
        std::int32_t (*read)();
        std::int32_t expected;
    } cases[] = {
        {GameKeys::COLOUR_BLIND_PALETTE, 7, [] { return std::int32_t{StaticData::ColourBlindPalette()}; }, 0},
        {GameKeys::REDUCED_MOTION, -1, [] { return std::int32_t{StaticData::ReducedMotion()}; }, 0},
        {GameKeys::UI_SCALE, 900, &StaticData::UiScalePercent, 150},
        {GameKeys::UI_SCALE, 0, &StaticData::UiScalePercent, 100},
        {GameKeys::UI_SCALE, 125, &StaticData::UiScalePercent, 125},  // inside the limits: kept
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
        test::LogCapture log;
        // There is no reset between the cases, so a different bad value under the same key has to
        // be noticed and warned about anew: the scale goes from 900 to 0 and then to 125.
        ASSERT_TRUE(prefs.SetInt(c.key, c.stored));
        EXPECT_EQ(c.read(), c.expected);
        EXPECT_EQ(c.read(), c.expected);
        // A value that reads as stored must leave no message; a corrected one leaves exactly one
        // after two reads.
        EXPECT_EQ(log.Count(c.key), c.stored == c.expected ? 0u : 1u);
        EXPECT_EQ(prefs.GetInt(c.key, 0), c.stored);
    }
}
