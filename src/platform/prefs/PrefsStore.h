// The player's preferences: typed keys (int, float, string) kept in SQLite at <dataDir>/prefs.db.
// Life cycle: Open() once at start-up (never fails the game), read and write during play, destroy
// at shutdown (stops the checkpoint worker, checkpoints the log into the file, closes cleanly).
// Threading: the whole public API belongs to one thread (the frame thread). A private worker
// thread runs WAL checkpoints on its own connection and touches nothing else of the store.
//
// Reads come from a cache loaded at open: no SQL, no allocation (except GetString's result).
// Writes go through at once: Set*/Delete* return true only after SQLite committed the change.
// Commits survive the process being killed; with synchronous=NORMAL a power cut can lose the
// last commits but never corrupts the file.
//
// Storage: File is the normal case. A write that fails there (lock held, disk full) is logged and
// returns false, and the cache keeps the last value that was actually stored, so a later read
// never shows a value that would be gone after a restart. Memory (OpenInMemory) is a private
// database that vanishes with the store; writes succeed. Fallback means the file could not be
// written at open (full disk, I/O error, read-only, locked, no folder): the file is kept as it
// is, what could be read of it is loaded, and the store runs on from memory. Writes there return
// false (nothing was committed) but are read back for the rest of the run, and the store keeps
// trying to reach the file (see kReopenIntervalMs); once it can, it stores those changes and
// turns into File. Only a damaged or foreign file is moved aside. See docs/persistence.md.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace ps {

namespace prefs_detail {
// The variant order is the `kind` stored next to each value: 0 int, 1 float, 2 string.
using Value = std::variant<std::int32_t, float, std::string>;
struct KeyHash {
    using is_transparent = void;  // lets find() take a string_view without building a string
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
// Changes a Fallback store holds for the file: a value, or nullopt for a deleted key.
using Pending = std::unordered_map<std::string, std::optional<Value>, KeyHash, std::equal_to<>>;
}  // namespace prefs_detail

enum class PrefsStorage {
    File,      // prefs.db on disk
    Memory,    // OpenInMemory(): nothing on disk, writes succeed
    Fallback,  // the file cannot be written now: runs from memory, writes return false, retried
};

class PrefsStore {
public:
    // Commits after which the checkpoint worker is woken [Limit: >= 1].
    static constexpr int kCheckpointEveryCommits = 32;
    // How long a write waits for another process holding the database lock [ms].
    static constexpr int kWriteBusyTimeoutMs = 100;
    // In Fallback, the least time between two writes that try the file again [ms]. A scene load
    // (RequestCheckpoint) and closing the store always try.
    static constexpr int kReopenIntervalMs = 1000;

    // Opens (creating the directory and file if needed) <dataDir>/prefs.db. A damaged or foreign
    // file (not a database, fails the check, another application's) is renamed to
    // prefs.db.corrupt-<UTC time> (with its -wal/-shm), an error is logged and a fresh file is
    // made. Any other failure (I/O error, full disk, read-only, locked) keeps the file, loads what
    // can be read of it, logs one warning and gives a Fallback store. Never null.
    static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& dataDir);
    // Same API over a private in-memory database (for tests of other subsystems).
    static std::unique_ptr<PrefsStore> OpenInMemory();

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Reads. A key that is absent, or holds another type, gives the default.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;
    bool HasKey(std::string_view key) const;

    // Writes, each its own committed transaction; a key takes the type of its last write.
    // Booleans are stored as 1/0 ints. SetFloat refuses NaN and infinities (never read back).
    [[nodiscard]] bool SetInt(std::string_view key, std::int32_t value);
    [[nodiscard]] bool SetFloat(std::string_view key, float value);
    [[nodiscard]] bool SetString(std::string_view key, std::string_view value);
    // True when the key is gone afterwards (deleting an absent key succeeds).
    [[nodiscard]] bool DeleteKey(std::string_view key);
    [[nodiscard]] bool DeleteAll();

    // Asks the worker to checkpoint soon (the game calls it while a scene loads). Never blocks,
    // except in Fallback, where it tries the file again and stores the changes held in memory.
    void RequestCheckpoint();

    // The database file (<dataDir>/prefs.db; empty for Memory). Kept in Fallback for messages.
    const std::filesystem::path& path() const { return path_; }
    PrefsStorage storage() const { return storage_; }
    bool persistent() const { return storage_ == PrefsStorage::File; }
    // Changes made in Fallback that the file does not hold yet (keys set or deleted).
    std::size_t unsavedChanges() const { return pending_.size() + (pendingClear_ ? 1 : 0); }
    // Writes committed to the file so far (main thread). A front end whose files live in
    // memory until it copies them out (the browser's IndexedDB) copies them when this changes.
    std::uint64_t commitsCompleted() const { return commitsCompleted_; }
    // Checkpoints the worker has finished (diagnostics; safe from any thread).
    std::uint64_t checkpointsCompleted() const { return checkpointsCompleted_.load(); }

private:
    using Value = prefs_detail::Value;

    PrefsStore(std::filesystem::path path, PrefsStorage storage);
    bool Attach(sqlite3* db, prefs_detail::Cache cache);
    bool PrepareStatements();
    bool Reopen();
    void KeepInMemory(std::string_view key, std::optional<Value> value);
    bool Upsert(std::string_view key, Value value);
    bool Commit(sqlite3_stmt* stmt, std::string_view what, std::string_view key);
    bool WriteWhileFallback();
    void WorkerLoop();
    const Value* Find(std::string_view key) const;

    std::filesystem::path path_;
    PrefsStorage storage_;
    prefs_detail::Cache cache_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;
    int commitsSinceCheckpoint_ = 0;
    std::uint64_t commitsCompleted_ = 0;

    // Fallback only: what the file still lacks, and whether cache_ started from its rows (when
    // it could not be read, its values win over changes made without knowing them).
    prefs_detail::Pending pending_;
    bool pendingClear_ = false;
    bool fileWasRead_ = false;
    std::chrono::steady_clock::time_point lastReopen_{};

    // Checkpoint worker. Only workerDb_ and the fields below are shared with it.
    sqlite3* workerDb_ = nullptr;
    std::thread worker_;
    std::mutex workerMutex_;
    std::condition_variable workerWake_;
    bool checkpointRequested_ = false;  // guarded by workerMutex_
    bool stopWorker_ = false;           // guarded by workerMutex_
    std::atomic<std::uint64_t> checkpointsCompleted_{0};
};

}  // namespace ps
