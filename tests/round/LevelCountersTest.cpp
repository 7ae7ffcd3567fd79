// The two level counters across won rounds when the preferences refuse writes, and stored
// counters that are out of range.
#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "persistence/GameKeys.h"
#include "persistence/StaticData.h"
#include "platform/prefs/FaultyVfs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "round/RoundTestSupport.h"
#include "support/LogCapture.h"

namespace ps {
namespace {

using test::RoundWorld;

// Won rounds one after the other while the file takes no write: the level advances in memory
// through every scene load and the shown number follows it; the first write that gets through
// afterwards stores both counters.
TEST(LevelCountersTest, WinsAdvanceWhileWritesFailAndTheNextWriteStoresBoth) {
    enum class Fault { LockHeld, DiskFull, ReadOnlyFolder };
    for (const Fault fault : {Fault::LockHeld, Fault::DiskFull, Fault::ReadOnlyFolder}) {
        SCOPED_TRACE(static_cast<int>(fault));
        test::TempDir data;
        PrefsStore::Open(data.path()).reset();  // an existing save
        ps::testing::FaultScope faults({});
        std::optional<ps::testing::RawDb> locker;
        RoundWorld r;
        if (fault == Fault::ReadOnlyFolder) faults.Set({.readOnly = true});
        r.world.engine().SetPrefs(PrefsStore::Open(data.path()));
        ASSERT_EQ(r.world.engine().prefs().persistent(), fault != Fault::ReadOnlyFolder);
        if (fault == Fault::LockHeld) {
            locker.emplace(data / "prefs.db");
            ASSERT_TRUE(locker->Exec("BEGIN IMMEDIATE"));
        }
        if (fault == Fault::DiskFull) faults.Set({.diskFull = true});

        r.Load(6);
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(round);
            EXPECT_EQ(r.round().CurrentLevel(), round);
            EXPECT_EQ(r.activeLevel(), "L" + std::to_string(round));
            EXPECT_EQ(r.round().FakeCurrentLevel(), round + 1);
            EXPECT_EQ(StaticData::CurrentFakeLevel(), static_cast<float>(round + 1));
            r.round().End();
            r.world.Step();  // decided as the next frame starts
            ASSERT_TRUE(r.round().won());
            r.round().NextLevel();
            r.ThroughLoading();
        }
        EXPECT_EQ(r.round().CurrentLevel(), 5);
        EXPECT_EQ(StaticData::CurrentFakeLevel(), 6.0f);

        faults.Set({});
        locker.reset();
        StaticData::SetVibrations();  // any later write
        r.world.engine().SetPrefs(PrefsStore::OpenInMemory());  // closes the file
        auto reopened = PrefsStore::Open(data.path());
        EXPECT_EQ(reopened->GetInt(GameKeys::CURRENT_LEVEL, -99), 5);
        EXPECT_EQ(reopened->GetInt(GameKeys::FAKE_CURRENT_LEVEL, -99), 6);
    }
}

// A counter edited by hand to a value no game reaches is put back in range with one warning,
// and that value is what plays; a win then counts on from it without overflowing.
TEST(LevelCountersTest, StoredCountersOutOfRangeAreCorrectedOnceAndPlayed) {
    constexpr int kMaxShown = 1'000'000;  // the highest shown level kept
    struct Case {
        const char* key;
        int stored;
        int level, shown;            // what plays
        int levelAfter, shownAfter;  // after a win
        bool warned;
    };
    const char* level = GameKeys::CURRENT_LEVEL;
    const char* shown = GameKeys::FAKE_CURRENT_LEVEL;
    const Case cases[] = {
        {shown, INT_MAX, 0, kMaxShown, 1, kMaxShown, true},
        {shown, 0, 0, 1, 1, 2, true},
        {shown, -5, 0, 1, 1, 2, true},
        {shown, 7, 0, 7, 1, 8, false},
        {level, INT_MAX, 0, 1, 1, 2, true},
        {level, -5, 0, 1, 1, 2, true},
        {level, 3, 3, 1, 4, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.key << " " << c.stored);
        RoundWorld r;
        ASSERT_TRUE(r.world.engine().prefs().SetInt(c.key, c.stored));
        test::LogCapture log;
        r.Load(6);
        r.world.StepSeconds(0.5);
        EXPECT_EQ(log.CountAt("warning", c.key), c.warned ? 1 : 0) << log.Text();
        EXPECT_EQ(log.CountAt("error", "level"), 0) << log.Text();
        EXPECT_EQ(log.CountAt("warning", std::string(c.key) + " " + std::to_string(c.stored) + " "),
                  c.warned ? 1 : 0)
            << log.Text();
        EXPECT_EQ(r.round().CurrentLevel(), c.level);
        EXPECT_EQ(r.activeLevel(), "L" + std::to_string(c.level));
        EXPECT_EQ(r.round().FakeCurrentLevel(), c.shown);
        EXPECT_EQ(StaticData::CurrentFakeLevel(), static_cast<float>(c.shown));

        r.round().End();
        r.world.Step();
        ASSERT_TRUE(r.round().won());
        EXPECT_EQ(r.Stored(GameKeys::CURRENT_LEVEL), c.levelAfter);
        EXPECT_EQ(r.Stored(GameKeys::FAKE_CURRENT_LEVEL), c.shownAfter);
        r.round().Restart(true);
        r.ThroughLoading();
        EXPECT_EQ(r.round().CurrentLevel(), c.level);
        EXPECT_EQ(r.round().FakeCurrentLevel(), c.shown);
        EXPECT_EQ(log.CountAt("warning", c.key), c.warned ? 1 : 0) << log.Text();
    }
}

}  // namespace
}  // namespace ps
