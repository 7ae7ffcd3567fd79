#include "platform/prefs/PrefsStore.h"

#include "platform/prefs/FaultyVfs.h"
#include "platform/prefs/PrefsTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

namespace ps {
namespace {

using namespace std::string_literals;
using test::LogCapture;
using test::TempDir;
using testing::FaultScope;
using testing::FilesStartingWith;
using testing::RawDb;
using testing::ReadFile;
using testing::WriteFile;

// Saves coins 500, name "Ada" and sounds 0 in <dir>/prefs.db and closes the store.
void SaveSample(const std::filesystem::path& dir) {
    auto store = PrefsStore::Open(dir);
    ASSERT_TRUE(store->persistent());
    ASSERT_TRUE(store->SetFloat("coins", 500.0f));
    ASSERT_TRUE(store->SetString("name", "Ada"));
    ASSERT_TRUE(store->SetInt("sounds", 0));
}

void ExpectSample(const PrefsStore& store) {
    EXPECT_EQ(store.GetFloat("coins", 0.0f), 500.0f);
    EXPECT_EQ(store.GetString("name", ""), "Ada");
    EXPECT_EQ(store.GetInt("sounds", 1), 0);
}

// Takes write permission from the folder and its prefs.db (what a user who is not root sees).
void MakeReadOnly(const std::filesystem::path& dir) {
    using std::filesystem::perms;
    std::filesystem::permissions(dir / "prefs.db", perms::owner_read);
    std::filesystem::permissions(dir, perms::owner_read | perms::owner_exec);
}

class PrefsStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<PrefsStore> Open() { return PrefsStore::Open(dir_.path()); }
    std::filesystem::path DbFile() const { return dir_ / "prefs.db"; }

    TempDir dir_;
};

TEST_F(PrefsStoreTest, AbsentKeysAndOtherTypesGiveTheDefault) {
    auto store = Open();
    ASSERT_TRUE(store->persistent());
    ASSERT_TRUE(store->SetInt("i", 7));
    ASSERT_TRUE(store->SetFloat("f", 2.5f));
    ASSERT_TRUE(store->SetString("s", "text"));

    struct Case {
        const char* key;
        std::int32_t i;
        float f;
        std::string s;
        bool has;
    };
    const Case cases[] = {
        {"i", 7, -1.0f, "def", true},   {"f", -1, 2.5f, "def", true},
        {"s", -1, -1.0f, "text", true}, {"absent", -1, -1.0f, "def", false},
        {"I", -1, -1.0f, "def", false},  // keys are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store->GetInt(c.key, -1), c.i);
        EXPECT_EQ(store->GetFloat(c.key, -1.0f), c.f);
        EXPECT_EQ(store->GetString(c.key, "def"), c.s);
        EXPECT_EQ(store->HasKey(c.key), c.has);
    }
}

TEST_F(PrefsStoreTest, WritingAnotherTypeReplacesTheKeyAcrossReopen) {
    {
        auto store = Open();
        ASSERT_TRUE(store->SetInt("k", 1));
        ASSERT_TRUE(store->SetString("k", "now a string"));
        EXPECT_EQ(store->GetInt("k", -1), -1);
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("k", -1), -1);
    EXPECT_EQ(store->GetString("k", ""), "now a string");
    ASSERT_TRUE(store->SetFloat("k", 0.25f));
    EXPECT_EQ(store->GetString("k", "def"), "def");
    EXPECT_EQ(store->GetFloat("k", 0.0f), 0.25f);
}

TEST_F(PrefsStoreTest, ValuesSurviveReopenExactly) {
    const std::int32_t ints[] = {0, 1, -1, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()};
    const float floats[] = {0.0f,
                            -0.0f,
                            0.1f,
                            -3.75e-3f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::denorm_min()};
    const std::string strings[] = {"", "plain", "UTF-8: Ünïcødé Кириллица 中文", "nul\0inside"s,
                                   std::string(100000, 'x')};
    {
        auto store = Open();
        for (size_t n = 0; n < std::size(ints); ++n)
            ASSERT_TRUE(store->SetInt("int" + std::to_string(n), ints[n]));
        for (size_t n = 0; n < std::size(floats); ++n)
            ASSERT_TRUE(store->SetFloat("float" + std::to_string(n), floats[n]));
        for (size_t n = 0; n < std::size(strings); ++n)
            ASSERT_TRUE(store->SetString("str" + std::to_string(n), strings[n]));
    }
    auto store = Open();
    for (size_t n = 0; n < std::size(ints); ++n)
        EXPECT_EQ(store->GetInt("int" + std::to_string(n), 42), ints[n]);
    for (size_t n = 0; n < std::size(floats); ++n) {
        const float got = store->GetFloat("float" + std::to_string(n), 42.0f);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(floats[n]))
            << floats[n];
    }
    for (size_t n = 0; n < std::size(strings); ++n)
        EXPECT_EQ(store->GetString("str" + std::to_string(n), "?"), strings[n]);
}

TEST_F(PrefsStoreTest, KeysAndValuesAreStoredVerbatim) {
    const std::string keys[] = {
        "'); DROP TABLE prefs; --",
        "\"quoted\" and 'single'",
        "a;b;c",
        "x' OR '1'='1",
        "SELECT * FROM prefs",
        "%s%n{}",
        "",
        "nul\0key"s,
        "nul",  // must not collide with the key above
    };
    {
        auto store = Open();
        for (size_t n = 0; n < std::size(keys); ++n) {
            ASSERT_TRUE(store->SetString(keys[n], keys[n] + "|" + std::to_string(n)));
        }
    }
    auto store = Open();
    for (size_t n = 0; n < std::size(keys); ++n) {
        EXPECT_EQ(store->GetString(keys[n], "?"), keys[n] + "|" + std::to_string(n)) << n;
    }
    store.reset();
    RawDb raw(DbFile());
    EXPECT_EQ(raw.QueryText("SELECT count(*) FROM prefs"), std::to_string(std::size(keys)));
}

TEST_F(PrefsStoreTest, DeletesPersist) {
    {
        auto store = Open();
        ASSERT_TRUE(store->SetInt("a", 1));
        ASSERT_TRUE(store->SetInt("b", 2));
        ASSERT_TRUE(store->SetInt("c", 3));
        ASSERT_TRUE(store->DeleteKey("a"));
        ASSERT_TRUE(store->DeleteKey("never-there"));
        EXPECT_FALSE(store->HasKey("a"));
    }
    {
        auto store = Open();
        EXPECT_FALSE(store->HasKey("a"));
        EXPECT_EQ(store->GetInt("b", 0), 2);
        ASSERT_TRUE(store->DeleteAll());
        EXPECT_FALSE(store->HasKey("b"));
        ASSERT_TRUE(store->SetInt("after", 9));
    }
    auto store = Open();
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_FALSE(store->HasKey("c"));
    EXPECT_EQ(store->GetInt("after", 0), 9);
}

TEST_F(PrefsStoreTest, NonFiniteFloatsAreRefusedAndTheStoredValueKept) {
    auto store = Open();
    ASSERT_TRUE(store->SetFloat("volume", 0.5f));
    for (const float bad : {std::nanf(""), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        EXPECT_FALSE(store->SetFloat("volume", bad));
        EXPECT_TRUE(log.HasError("volume"));
        EXPECT_EQ(store->GetFloat("volume", -1.0f), 0.5f);
    }
}

// A file edited by hand (or by an older build) may hold infinities or doubles beyond a float:
// each such key reads as the default, with one warning naming it.
TEST_F(PrefsStoreTest, NonFiniteStoredFloatsReadAsTheDefault) {
    Open().reset();
    {
        RawDb raw(DbFile());
        ASSERT_TRUE(
            raw.Exec("INSERT INTO prefs VALUES('coins', 1, 9e999), ('low', 1, -9e999),"
                     " ('huge', 1, 1e39), ('ok', 1, 2.5)"));
    }
    LogCapture log;
    auto store = Open();
    ASSERT_TRUE(store->persistent());
    for (const char* key : {"coins", "low", "huge"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(store->GetFloat(key, 7.0f), 7.0f);
        EXPECT_EQ(log.CountAt("warning", fmt::format("'{}'", key)), 1) << log.Text();
    }
    EXPECT_EQ(store->GetFloat("ok", 0.0f), 2.5f);
    EXPECT_TRUE(FilesStartingWith(dir_.path(), "prefs.db.corrupt-").empty());
}

// Another process holding the write lock makes the commit fail: the write reports it, and the
// cache still answers with what is on disk.
TEST_F(PrefsStoreTest, FailedWriteKeepsTheCommittedValue) {
    auto store = Open();
    ASSERT_TRUE(store->SetInt("coins", 10));
    ASSERT_TRUE(store->SetString("name", "kept"));
    RawDb other(DbFile());
    ASSERT_TRUE(other.Exec("BEGIN IMMEDIATE"));
    {
        LogCapture log;
        EXPECT_FALSE(store->SetInt("coins", 11));
        EXPECT_FALSE(store->SetInt("brand-new", 1));
        EXPECT_FALSE(store->DeleteKey("name"));
        EXPECT_FALSE(store->DeleteAll());
        EXPECT_TRUE(log.HasError("coins"));
        EXPECT_TRUE(log.HasError("prefs.db"));
    }
    EXPECT_EQ(store->GetInt("coins", 0), 10);
    EXPECT_FALSE(store->HasKey("brand-new"));
    EXPECT_EQ(store->GetString("name", ""), "kept");
    ASSERT_TRUE(other.Exec("ROLLBACK"));

    ASSERT_TRUE(store->SetInt("coins", 12));  // the store recovers once the lock is gone
    store.reset();
    EXPECT_EQ(Open()->GetInt("coins", 0), 12);
}

// A damaged or foreign prefs.db: kept next to it under a new name, error logged, fresh store.
TEST_F(PrefsStoreTest, UnusableDatabaseIsMovedAsideAndTheStoreStartsFresh) {
    struct Case {
        const char* name;
        void (*make)(const std::filesystem::path& file);
        bool withWal;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const std::filesystem::path& file) {
             WriteFile(file, std::string(8192, '\x5a') + "not sqlite");
         },
         true},
        {"truncated database",
         [](const std::filesystem::path& file) {
             {
                 auto store = PrefsStore::Open(file.parent_path());
                 for (int n = 0; n < 300; ++n)
                     ASSERT_TRUE(
                         store->SetString("key" + std::to_string(n), std::string(300, 'v')));
             }
             std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
         },
         false},
        {"foreign schema",
         [](const std::filesystem::path& file) {
             RawDb raw(file);
             ASSERT_TRUE(
                 raw.Exec("CREATE TABLE scores(player TEXT, points INTEGER); INSERT INTO scores "
                          "VALUES('a', 1)"));
         },
         false},
        {"our id, other columns",
         [](const std::filesystem::path& file) {
             RawDb raw(file);
             ASSERT_TRUE(
                 raw.Exec("PRAGMA application_id = 1347637318; PRAGMA user_version = 1;"
                          "CREATE TABLE prefs(k TEXT PRIMARY KEY, v)"));
         },
         false},
        {"newer schema version",
         [](const std::filesystem::path& file) {
             {
                 auto store = PrefsStore::Open(file.parent_path());
                 ASSERT_TRUE(store->SetInt("old", 1));
             }
             RawDb raw(file);
             ASSERT_TRUE(raw.Exec("PRAGMA user_version = 2"));
         },
         false},
        {"a directory in its place",
         [](const std::filesystem::path& file) { std::filesystem::create_directory(file); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto file = dir / "prefs.db";
        c.make(file);
        if (c.withWal) WriteFile(dir / "prefs.db-wal", "stale log");
        const bool isDir = std::filesystem::is_directory(file);
        const std::string before = isDir ? "" : ReadFile(file);

        {
            LogCapture log;
            auto store = PrefsStore::Open(dir.path());
            EXPECT_TRUE(log.HasError("prefs.db.corrupt-"));
            ASSERT_TRUE(store->persistent());
            EXPECT_FALSE(store->HasKey("old"));
            EXPECT_FALSE(store->HasKey("key0"));
            ASSERT_TRUE(store->SetInt("fresh", 5));
        }
        // The file keeps its name with a suffix; its -wal/-shm (if any) follow it.
        const auto kept = FilesStartingWith(dir.path(), "prefs.db.corrupt-");
        ASSERT_FALSE(kept.empty());
        const std::string base = kept[0].string();
        for (const auto& k : kept) EXPECT_EQ(k.string().rfind(base, 0), 0u) << k;
        EXPECT_EQ(std::filesystem::is_directory(kept[0]), isDir);
        if (!isDir) {
            EXPECT_EQ(ReadFile(kept[0]), before);
        }
        if (c.withWal) {
            EXPECT_EQ(ReadFile(base + "-wal"), "stale log");
        }

        auto reopened = PrefsStore::Open(dir.path());
        EXPECT_EQ(reopened->GetInt("fresh", 0), 5);
        EXPECT_EQ(FilesStartingWith(dir.path(), "prefs.db.corrupt-").size(), kept.size());
    }
}

TEST_F(PrefsStoreTest, TwoCorruptionsInOneSecondKeepBothFiles) {
    for (int round = 0; round < 2; ++round) {
        WriteFile(DbFile(), "garbage " + std::to_string(round));
        LogCapture log;
        ASSERT_TRUE(Open()->persistent());
    }
    const auto kept = FilesStartingWith(dir_.path(), "prefs.db.corrupt-");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_NE(ReadFile(kept[0]), ReadFile(kept[1]));
}

// The folder or the file cannot be written: the game runs on with what the file held (when
// there is one), every value set is read back for the rest of the run, and writes report that
// nothing reached the disk. One warning names the file; nothing is moved or changed.
TEST_F(PrefsStoreTest, UnwritableDataDirectoryFallsBackToMemory) {
    struct Case {
        const char* name;
        bool withFile;
        std::filesystem::path (*make)(const TempDir& dir);
    };
    const Case cases[] = {
        {"path runs through a file", false,
         [](const TempDir& dir) {
             WriteFile(dir / "file", "x");
             return dir / "file" / "propstorm";
         }},
        {"read-only folder and file", true,
         [](const TempDir& dir) {
             const auto ro = dir / "ro";
             SaveSample(ro);
             MakeReadOnly(ro);
             return ro;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto dataDir = c.make(dir);
        // Root writes anywhere, chmod or not: the VFS shim refuses what the folder would.
        FaultScope faults({.readOnly = geteuid() == 0});
        const std::string before = c.withFile ? ReadFile(dataDir / "prefs.db") : "";
        LogCapture log;
        auto store = PrefsStore::Open(dataDir);
        EXPECT_EQ(store->storage(), PrefsStorage::Fallback);
        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(store->path(), dataDir / "prefs.db");
        EXPECT_EQ(log.CountAt("warning", dataDir.string()), 1) << log.Text();
        EXPECT_EQ(log.CountAt("error"), 0) << log.Text();
        if (c.withFile) ExpectSample(*store);

        EXPECT_FALSE(store->SetInt("volume", 3));
        EXPECT_FALSE(store->SetString("name", "Bo"));
        EXPECT_EQ(store->GetInt("volume", 7), 3);
        EXPECT_EQ(store->GetString("name", ""), "Bo");
        EXPECT_FALSE(store->DeleteKey("volume"));
        EXPECT_FALSE(store->HasKey("volume"));
        store->RequestCheckpoint();  // tries the file again; still no way in, and no new lines
        EXPECT_EQ(store->storage(), PrefsStorage::Fallback);
        EXPECT_FALSE(store->DeleteAll());
        EXPECT_FALSE(store->HasKey("name"));
        EXPECT_EQ(log.CountAt("warning"), 1) << log.Text();
        EXPECT_EQ(log.CountAt("error"), 0) << log.Text();
        store.reset();
        if (c.withFile) {
            EXPECT_TRUE(ReadFile(dataDir / "prefs.db") == before) << "the file was changed";
        }
    }
}

// What each failure at open looks like from outside; healed when the test calls Heal().
enum class Trouble { DiskFull, WriteError, ReadOnly, Locked };

class TroubleMaker {
public:
    TroubleMaker(Trouble trouble, const std::filesystem::path& dir)
        : trouble_(trouble), dir_(dir), faults_({}) {
        switch (trouble) {
            case Trouble::DiskFull:
                faults_.Set({.diskFull = true});
                break;
            case Trouble::WriteError:
                faults_.Set({.writeError = true});
                break;
            case Trouble::ReadOnly:
                MakeReadOnly(dir);
                if (geteuid() == 0) faults_.Set({.readOnly = true});
                break;
            case Trouble::Locked:
                // An exclusive-mode connection keeps its lock from its first read on.
                locker_.emplace(dir / "prefs.db");
                EXPECT_TRUE(locker_->Exec("PRAGMA locking_mode = EXCLUSIVE"));
                EXPECT_TRUE(locker_->QueryText("SELECT count(*) FROM prefs").has_value());
                break;
        }
    }
    void Heal() {
        faults_.Set({});
        locker_.reset();
        if (trouble_ == Trouble::ReadOnly) {
            for (const auto& p : {dir_, dir_ / "prefs.db"}) {
                std::filesystem::permissions(p, std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add);
            }
        }
    }

private:
    Trouble trouble_;
    std::filesystem::path dir_;
    FaultScope faults_;
    std::optional<RawDb> locker_;
};

// A full disk, a failing device, a read-only or a locked file says nothing about the file: it
// stays where it is, byte for byte; what it holds is loaded; changes live in memory and reach the
// file once it can be written again. The next start sees everything.
TEST_F(PrefsStoreTest, FailuresOtherThanDamageKeepTheFileAndItsValues) {
    const std::pair<Trouble, const char*> cases[] = {{Trouble::DiskFull, "disk full"},
                                                     {Trouble::WriteError, "write error"},
                                                     {Trouble::ReadOnly, "read-only"},
                                                     {Trouble::Locked, "locked"}};
    for (const auto& [trouble, name] : cases) {
        SCOPED_TRACE(name);
        TempDir dir;
        const auto file = dir / "prefs.db";
        SaveSample(dir.path());
        const std::string before = ReadFile(file);
        TroubleMaker maker(trouble, dir.path());

        LogCapture log;
        auto store = PrefsStore::Open(dir.path());
        EXPECT_EQ(store->storage(), PrefsStorage::Fallback);
        ExpectSample(*store);
        EXPECT_EQ(log.CountAt("warning", file.string()), 1) << log.Text();
        EXPECT_EQ(log.CountAt("error"), 0) << log.Text();
        EXPECT_FALSE(store->SetFloat("coins", 501.0f));
        EXPECT_EQ(store->GetFloat("coins", 0.0f), 501.0f);
        EXPECT_FALSE(store->DeleteKey("name"));
        EXPECT_FALSE(store->HasKey("name"));
        store->RequestCheckpoint();
        EXPECT_EQ(store->storage(), PrefsStorage::Fallback);
        EXPECT_TRUE(ReadFile(file) == before) << "the file was changed";
        EXPECT_TRUE(FilesStartingWith(dir.path(), "prefs.db.corrupt-").empty());

        maker.Heal();
        store->RequestCheckpoint();  // a scene load tries the file again
        EXPECT_EQ(store->storage(), PrefsStorage::File);
        EXPECT_EQ(store->GetFloat("coins", 0.0f), 501.0f);
        EXPECT_TRUE(store->SetInt("after", 1));
        store.reset();
        EXPECT_EQ(log.CountAt("error"), 0) << log.Text();

        auto next = PrefsStore::Open(dir.path());
        EXPECT_TRUE(next->persistent());
        EXPECT_EQ(next->GetFloat("coins", 0.0f), 501.0f);
        EXPECT_FALSE(next->HasKey("name"));
        EXPECT_EQ(next->GetInt("sounds", 1), 0);
        EXPECT_EQ(next->GetInt("after", 0), 1);
    }
}

// A damaged file in a folder that cannot be written cannot be moved aside either: the game runs
// on fresh values in memory, and once the folder is writable the file goes aside as usual and
// those values are stored in a fresh one.
TEST_F(PrefsStoreTest, DamagedFileThatCannotBeMovedGoesAsideLater) {
    using std::filesystem::perms;
    WriteFile(DbFile(), std::string(8192, '\x5a'));
    std::filesystem::permissions(dir_.path(), perms::owner_read | perms::owner_exec);
    FaultScope faults({.readOnly = geteuid() == 0});
    LogCapture log;
    auto store = Open();
    EXPECT_EQ(store->storage(), PrefsStorage::Fallback);
    EXPECT_EQ(log.CountAt("warning", DbFile().string()) + log.CountAt("error", DbFile().string()),
              1)
        << log.Text();
    EXPECT_FALSE(store->SetInt("volume", 3));
    EXPECT_EQ(store->GetInt("volume", 0), 3);
    EXPECT_TRUE(FilesStartingWith(dir_.path(), "prefs.db.corrupt-").empty());

    faults.Set({});
    std::filesystem::permissions(dir_.path(), perms::owner_all, std::filesystem::perm_options::add);
    store->RequestCheckpoint();
    EXPECT_EQ(store->storage(), PrefsStorage::File);
    EXPECT_TRUE(log.HasError("prefs.db.corrupt-"));
    store.reset();
    const auto kept = FilesStartingWith(dir_.path(), "prefs.db.corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadFile(kept[0]), std::string(8192, '\x5a'));
    EXPECT_EQ(Open()->GetInt("volume", 0), 3);
}

// Changes held in memory reach the file at the first write after the retry interval, or when
// the store closes; a write that gets them through reports success.
TEST_F(PrefsStoreTest, HeldChangesReachTheFileAtALaterWriteOrAtClose) {
    for (const bool atClose : {false, true}) {
        SCOPED_TRACE(atClose ? "at close" : "at a later write");
        TempDir dir;
        SaveSample(dir.path());
        FaultScope faults({.diskFull = true});
        LogCapture log;
        auto store = PrefsStore::Open(dir.path());
        ASSERT_EQ(store->storage(), PrefsStorage::Fallback);
        EXPECT_FALSE(store->SetInt("level", 4));
        EXPECT_EQ(store->unsavedChanges(), 1u);
        faults.Set({});
        if (!atClose) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(PrefsStore::kReopenIntervalMs + 50));
            EXPECT_TRUE(store->SetString("name", "Bo"));
            EXPECT_EQ(store->storage(), PrefsStorage::File);
            EXPECT_EQ(store->unsavedChanges(), 0u);
        }
        store.reset();
        auto next = PrefsStore::Open(dir.path());
        EXPECT_EQ(next->GetInt("level", 0), 4);
        EXPECT_EQ(next->GetString("name", ""), atClose ? "Ada" : "Bo");
        EXPECT_EQ(next->GetFloat("coins", 0.0f), 500.0f);
    }
}

// Nothing of the file could be read, so the game showed defaults: once the file is back, its
// values win over changes made without knowing them, and new keys are added.
TEST_F(PrefsStoreTest, UnreadableFileKeepsItsValuesOverBlindChanges) {
    SaveSample(dir_.path());
    FaultScope faults({.readError = true});
    LogCapture log;
    auto store = Open();
    ASSERT_EQ(store->storage(), PrefsStorage::Fallback);
    EXPECT_FALSE(store->HasKey("coins"));
    EXPECT_EQ(log.CountAt("warning", DbFile().string()), 1) << log.Text();
    EXPECT_FALSE(store->SetFloat("coins", 1.0f));
    EXPECT_FALSE(store->SetString("fresh", "x"));
    EXPECT_FALSE(store->DeleteAll());
    EXPECT_EQ(store->GetString("fresh", ""), "");

    faults.Set({});
    EXPECT_FALSE(store->SetFloat("coins", 2.0f));
    EXPECT_FALSE(store->SetString("fresh", "y"));
    store->RequestCheckpoint();
    EXPECT_EQ(store->storage(), PrefsStorage::File);
    EXPECT_EQ(store->GetFloat("coins", 0.0f), 500.0f);
    EXPECT_EQ(store->GetString("fresh", ""), "y");
    EXPECT_EQ(store->GetString("name", ""), "Ada");
    EXPECT_EQ(log.CountAt("warning", "coins"), 1) << log.Text();
    store.reset();
    auto next = Open();
    EXPECT_EQ(next->GetFloat("coins", 0.0f), 500.0f);
    EXPECT_EQ(next->GetString("fresh", ""), "y");
}

// A relative data folder whose name looks like an SQLite URI is still just a folder.
TEST_F(PrefsStoreTest, DataDirectoryNamedLikeAUriIsAFolder) {
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    const std::string names[] = {"file:saves#1", "file:saves?mode=memory", "file:saves?vfs=x"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        {
            auto store = PrefsStore::Open(name);
            EXPECT_TRUE(store->persistent());
            EXPECT_TRUE(store->SetInt("k", 5));
        }
        EXPECT_TRUE(std::filesystem::is_regular_file(dir_ / name / "prefs.db"));
        EXPECT_FALSE(std::filesystem::exists(dir_ / "saves"));
        EXPECT_EQ(PrefsStore::Open(name)->GetInt("k", 0), 5);
    }
    std::filesystem::current_path(cwd);
}

TEST_F(PrefsStoreTest, InMemoryStoreWritesNothingToDisk) {
    auto store = PrefsStore::OpenInMemory();
    EXPECT_EQ(store->storage(), PrefsStorage::Memory);
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(store->path().empty());
    ASSERT_TRUE(store->SetInt("a", 1));
    ASSERT_TRUE(store->SetString("a", "b"));
    EXPECT_EQ(store->GetString("a", ""), "b");
    ASSERT_TRUE(store->DeleteKey("a"));
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(PrefsStore::OpenInMemory()->HasKey("a"));  // each one is private
}

// The worker wakes by itself after enough commits, and on request; either way the commits end up
// in prefs.db itself, not only in the log. Closing folds the rest in and leaves no log behind.
TEST_F(PrefsStoreTest, CheckpointsMoveCommitsIntoTheMainFile) {
    using namespace std::chrono;
    auto store = Open();
    const int commits = 2 * PrefsStore::kCheckpointEveryCommits;
    for (int n = 0; n < commits; ++n) ASSERT_TRUE(store->SetInt(fmt::format("k{}", n), n));

    auto waitFor = [](auto done) {
        const auto deadline = steady_clock::now() + seconds(10);
        while (!done() && steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(1));
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return store->checkpointsCompleted() >= 1; }));

    // Copy prefs.db alone and count what it holds; retry with requests until a checkpoint that
    // began after the last commit has finished.
    TempDir copyDir;
    const auto copy = copyDir / "prefs.db";
    auto mainFileHoldsAll = [&] {
        const auto seen = store->checkpointsCompleted();
        store->RequestCheckpoint();
        if (!waitFor([&] { return store->checkpointsCompleted() > seen; })) return false;
        std::filesystem::copy_file(DbFile(), copy,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(copyDir / "prefs.db-wal");
        RawDb raw(copy);
        return raw.QueryText("SELECT count(*) FROM prefs") == std::to_string(commits);
    };
    EXPECT_TRUE(waitFor(mainFileHoldsAll));

    ASSERT_TRUE(store->SetInt("last", 1));
    store.reset();
    EXPECT_EQ(std::filesystem::exists(dir_ / "prefs.db-wal")
                  ? std::filesystem::file_size(dir_ / "prefs.db-wal")
                  : 0u,
              0u);
    RawDb raw(DbFile());
    EXPECT_EQ(raw.QueryText("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.QueryText("SELECT value FROM prefs WHERE key = 'last'"), "1");
}

}  // namespace
}  // namespace ps
