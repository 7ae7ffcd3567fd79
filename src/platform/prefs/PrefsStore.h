// The player's preferences: typed keys (int, float, string) kept in SQLite at <dataDir>/prefs.db.
// Life cycle: Open() once at start-up (never fails the game), read and write during play, destroy
// at shutdown (stops the checkpoint worker, checkpoints the log into the file, closes cleanly).
// Threading: the whole public API belongs to one thread (the frame thread). A private worker
// thread runs WAL checkpoints on its own connection and touches nothing else of the store.
//
// Reads come from a cache loaded at open: no SQL, no allocation (except GetString's result).
// Writes go through at once: Set*/Delete* return true only after SQLite committed the change.
// A write that fails is logged and returns false, and the cache keeps the last value that was
// actually stored, so a later read never shows a value that would be gone after a restart.
// Commits survive the process being killed; with synchronous=NORMAL a power cut can lose the
// last commits but never corrupts the file.
//
// Storage: File is the normal case. Memory (OpenInMemory) is a private database that vanishes
// with the store; writes succeed. Fallback means no database could be opened or created (the
// error was logged): reads give the defaults and every write fails (returns false, logs), because
// nothing could be stored. See docs/persistence.md.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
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
}  // namespace prefs_detail

enum class PrefsStorage {
    File,      // prefs.db on disk
    Memory,    // OpenInMemory(): nothing on disk, writes succeed
    Fallback,  // the file could not be opened or created: defaults only, writes fail
};

class PrefsStore {
public:
    // Commits after which the checkpoint worker is woken [Limit: >= 1].
    static constexpr int kCheckpointEveryCommits = 32;
    // How long a write waits for another process holding the database lock [ms].
    static constexpr int kWriteBusyTimeoutMs = 100;

    // Opens (creating the directory and file if needed) <dataDir>/prefs.db. A corrupt, foreign or
    // unopenable file is renamed to prefs.db.corrupt-<UTC time> (with its -wal/-shm), an error is
    // logged and a fresh file is made; if that fails too the store is in Fallback. Never null.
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
    // Booleans are stored as 1/0 ints. SetFloat refuses NaN (SQLite cannot store it).
    [[nodiscard]] bool SetInt(std::string_view key, std::int32_t value);
    [[nodiscard]] bool SetFloat(std::string_view key, float value);
    [[nodiscard]] bool SetString(std::string_view key, std::string_view value);
    // True when the key is gone afterwards (deleting an absent key succeeds).
    [[nodiscard]] bool DeleteKey(std::string_view key);
    [[nodiscard]] bool DeleteAll();

    // Asks the worker to checkpoint soon (the game calls it while a scene loads). Never blocks.
    void RequestCheckpoint();

    // The database file (<dataDir>/prefs.db; empty for Memory). Kept in Fallback for messages.
    const std::filesystem::path& path() const { return path_; }
    PrefsStorage storage() const { return storage_; }
    bool persistent() const { return storage_ == PrefsStorage::File; }
    // Checkpoints the worker has finished (diagnostics; safe from any thread).
    std::uint64_t checkpointsCompleted() const { return checkpointsCompleted_.load(); }

private:
    using Value = prefs_detail::Value;

    PrefsStore(std::filesystem::path path, PrefsStorage storage);
    bool PrepareStatements();
    bool Upsert(std::string_view key, Value value);
    bool Commit(sqlite3_stmt* stmt, std::string_view what, std::string_view key);
    bool Unavailable(std::string_view what, std::string_view key) const;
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
