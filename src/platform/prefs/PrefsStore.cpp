#include "platform/prefs/PrefsStore.h"

#include "platform/core/Log.h"

#include <sqlite3.h>
#include <tl/expected.hpp>

#include <cassert>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

namespace ps {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.db";
constexpr std::int64_t kApplicationId = 0x50535046;  // "PSPF" in the file header
constexpr std::int64_t kSchemaVersion = 1;
constexpr int kWorkerBusyTimeoutMs = 1000;
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;

// Stored in the `kind` column; the value column holds INTEGER, REAL or TEXT to match.
enum class Kind : int { Int = 0, Float = 1, String = 2 };

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using UniqueDb = std::unique_ptr<sqlite3, DbCloser>;

struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using UniqueStmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Why a database file could not be used. `busy` means another process holds it: the file is
// probably fine, so it is left where it is.
struct OpenError {
    std::string message;
    bool busy = false;
};

std::string ErrorText(sqlite3* db, int rc) {
    return fmt::format("{} (code {})", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc);
}

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

tl::expected<UniqueStmt, OpenError> Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return tl::unexpected(
            OpenError{fmt::format("'{}': {}", sql, ErrorText(db, rc)), IsBusy(rc)});
    }
    return UniqueStmt(stmt);
}

// Runs SQL text without parameters (pragmas, schema, transactions).
tl::expected<void, OpenError> Exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    std::string text =
        fmt::format("'{}': {} (code {})", sql, message ? message : sqlite3_errstr(rc), rc);
    sqlite3_free(message);
    return tl::unexpected(OpenError{std::move(text), IsBusy(rc)});
}

// First column of the first row, as text (pragmas that answer with one value).
tl::expected<std::string, OpenError> QueryText(sqlite3* db, const char* sql) {
    auto stmt = Prepare(db, sql);
    if (!stmt) return tl::unexpected(stmt.error());
    const int rc = sqlite3_step(stmt->get());
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 0));
        return std::string(text ? text : "");
    }
    if (rc == SQLITE_DONE) return std::string();
    return tl::unexpected(OpenError{fmt::format("'{}': {}", sql, ErrorText(db, rc)), IsBusy(rc)});
}

tl::expected<std::int64_t, OpenError> QueryInt(sqlite3* db, const char* sql) {
    auto text = QueryText(db, sql);
    if (!text) return tl::unexpected(text.error());
    return std::strtoll(text->c_str(), nullptr, 10);
}

OpenError SchemaError(std::string message) {
    return OpenError{std::move(message), false};
}

// True for an empty database (a new file); otherwise checks that the file holds our table.
tl::expected<bool, OpenError> InspectSchema(sqlite3* db) {
    auto appId = QueryInt(db, "PRAGMA application_id");
    if (!appId) return tl::unexpected(appId.error());
    auto version = QueryInt(db, "PRAGMA user_version");
    if (!version) return tl::unexpected(version.error());
    auto objects = QueryInt(db, "SELECT count(*) FROM sqlite_schema");
    if (!objects) return tl::unexpected(objects.error());

    if (*appId == 0 && *version == 0 && *objects == 0) return true;
    if (*appId != kApplicationId) {
        return tl::unexpected(
            SchemaError(fmt::format("not a preferences database (application id {})", *appId)));
    }
    if (*version != kSchemaVersion) {
        return tl::unexpected(SchemaError(fmt::format("unknown schema version {}", *version)));
    }
    auto columns = QueryText(db, "SELECT group_concat(name, ',') FROM pragma_table_info('prefs')");
    if (!columns) return tl::unexpected(columns.error());
    if (*columns != "key,kind,value") {
        return tl::unexpected(SchemaError(fmt::format("table prefs has columns '{}'", *columns)));
    }
    return false;
}

tl::expected<void, OpenError> CreateSchema(sqlite3* db) {
    static_assert(kApplicationId == 1347637318 && kSchemaVersion == 1,
                  "keep the SQL below in step");
    return Exec(db,
                "BEGIN IMMEDIATE;"
                "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
                "WITHOUT ROWID;"
                "PRAGMA application_id = 1347637318;"
                "PRAGMA user_version = 1;"
                "COMMIT;");
}

std::string_view ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return {text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column))};
}

// The column types SQLite must hold for each kind; rows that break this are skipped.
bool ValueMatchesKind(sqlite3_stmt* stmt, std::int64_t kind) {
    const int type = sqlite3_column_type(stmt, 2);
    switch (kind) {
        case static_cast<int>(Kind::Int): {
            if (type != SQLITE_INTEGER) return false;
            const std::int64_t v = sqlite3_column_int64(stmt, 2);
            return v >= INT32_MIN && v <= INT32_MAX;
        }
        case static_cast<int>(Kind::Float):
            return type == SQLITE_FLOAT;
        case static_cast<int>(Kind::String):
            return type == SQLITE_TEXT;
        default:
            return false;
    }
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Renames prefs.db (and its -wal, -shm, -journal) to prefs.db.corrupt-<UTC time>[-n]<suffix>.
// The side files go first: a stale log left next to a fresh file would be replayed into it.
tl::expected<fs::path, std::string> MoveAside(const fs::path& file) {
    std::string base = file.string() + ".corrupt-" + UtcStamp();
    for (int n = 2; Exists(base) || Exists(base + "-wal"); ++n) {
        base = file.string() + ".corrupt-" + UtcStamp() + "-" + std::to_string(n);
    }
    for (const char* suffix : {"-wal", "-shm", "-journal", ""}) {
        const fs::path from = file.string() + suffix;
        if (!Exists(from)) continue;
        std::error_code ec;
        fs::rename(from, base + suffix, ec);
        if (ec)
            return tl::unexpected(fmt::format("cannot rename {}: {}", from.string(), ec.message()));
    }
    return fs::path(base);
}

// Loads every row into the cache. A read error means the file is damaged; a row of the wrong
// shape is skipped with a warning (the rest of the player's settings stay usable).
tl::expected<void, OpenError> LoadRows(sqlite3* db, prefs_detail::Cache& cache,
                                       const std::string& where) {
    auto stmt = Prepare(db, "SELECT key, kind, value FROM prefs");
    if (!stmt) return tl::unexpected(stmt.error());
    sqlite3_stmt* s = stmt->get();
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        const std::string_view key = ColumnText(s, 0);
        const std::int64_t kind = sqlite3_column_int64(s, 1);
        if (!ValueMatchesKind(s, kind)) {
            log::Warn("prefs: {}: skipping key '{}' with a malformed value (kind {})", where, key,
                      kind);
            continue;
        }
        switch (static_cast<Kind>(kind)) {
            case Kind::Int:
                cache.emplace(key, static_cast<std::int32_t>(sqlite3_column_int64(s, 2)));
                break;
            case Kind::Float:
                cache.emplace(key, static_cast<float>(sqlite3_column_double(s, 2)));
                break;
            case Kind::String:
                cache.emplace(key, std::string(ColumnText(s, 2)));
                break;
        }
    }
    if (rc != SQLITE_DONE) return tl::unexpected(OpenError{ErrorText(db, rc), IsBusy(rc)});
    return {};
}

// One attempt at a database file: opened, checked, in WAL mode, with its rows loaded.
struct OpenedFile {
    UniqueDb db;
    prefs_detail::Cache cache;
};

tl::expected<OpenedFile, OpenError> OpenFile(const fs::path& file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, kOpenFlags | SQLITE_OPEN_CREATE, nullptr);
    OpenedFile opened{UniqueDb(raw), {}};
    if (rc != SQLITE_OK)
        return tl::unexpected(OpenError{"cannot open: " + ErrorText(raw, rc), IsBusy(rc)});
    sqlite3_busy_timeout(raw, PrefsStore::kWriteBusyTimeoutMs);
    // Until the file has passed its checks, closing must not fold a log into it or delete the
    // log: a damaged file is moved aside as it was found, log included.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    auto check = QueryText(raw, "PRAGMA quick_check");
    if (!check) return tl::unexpected(check.error());
    if (*check != "ok") return tl::unexpected(OpenError{"quick check failed: " + *check});
    auto fresh = InspectSchema(raw);
    if (!fresh) return tl::unexpected(fresh.error());

    auto mode = QueryText(raw, "PRAGMA journal_mode = WAL");
    if (!mode) return tl::unexpected(mode.error());
    if (*mode != "wal")
        return tl::unexpected(OpenError{"cannot switch to WAL (journal mode " + *mode + ")"});
    for (const char* pragma : {"PRAGMA synchronous = NORMAL", "PRAGMA wal_autocheckpoint = 0"}) {
        if (auto done = Exec(raw, pragma); !done) return tl::unexpected(done.error());
    }
    if (*fresh) {
        if (auto created = CreateSchema(raw); !created) return tl::unexpected(created.error());
    }
    if (auto loaded = LoadRows(raw, opened.cache, file.string()); !loaded)
        return tl::unexpected(loaded.error());
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return opened;
}

// The checkpoint worker's connection. A connection only learns that the file is in WAL mode when
// it first reads it, and until then a checkpoint silently does nothing: read once here.
tl::expected<UniqueDb, OpenError> OpenWorkerConnection(const fs::path& file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, kOpenFlags, nullptr);
    UniqueDb db(raw);
    if (rc != SQLITE_OK) return tl::unexpected(OpenError{ErrorText(raw, rc), IsBusy(rc)});
    sqlite3_busy_timeout(raw, kWorkerBusyTimeoutMs);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1,
                      nullptr);  // the store's own close does that
    auto objects = QueryText(raw, "SELECT count(*) FROM sqlite_schema");
    if (!objects) return tl::unexpected(objects.error());
    auto mode = QueryText(raw, "PRAGMA journal_mode");
    if (!mode) return tl::unexpected(mode.error());
    if (*mode != "wal") return tl::unexpected(OpenError{"journal mode is " + *mode + ", not wal"});
    return db;
}

}  // namespace

PrefsStore::PrefsStore(fs::path path, PrefsStorage storage)
    : path_(std::move(path)), storage_(storage) {}

std::unique_ptr<PrefsStore> PrefsStore::Open(const fs::path& dataDir) {
    const fs::path file = dataDir / kFileName;
    auto fallback = [&file] {
        log::Error(
            "prefs: running without saved preferences; changes this session will not be kept");
        return std::unique_ptr<PrefsStore>(new PrefsStore(file, PrefsStorage::Fallback));
    };

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        log::Error("prefs: cannot create data directory {}: {}", dataDir.string(), ec.message());
        return fallback();
    }

    auto opened = OpenFile(file);
    if (!opened) {
        const auto [message, busy] = opened.error();
        if (busy || !Exists(file)) {
            log::Error("prefs: cannot use {}: {}", file.string(), message);
            return fallback();
        }
        auto movedTo = MoveAside(file);
        if (!movedTo) {
            log::Error("prefs: {} is unusable ({}) and could not be moved aside: {}", file.string(),
                       message, movedTo.error());
            return fallback();
        }
        log::Error("prefs: {} is unusable ({}); kept it as {} and starting with fresh preferences",
                   file.string(), message, movedTo->string());
        opened = OpenFile(file);
        if (!opened) {
            log::Error("prefs: cannot create a fresh {}: {}", file.string(),
                       opened.error().message);
            return fallback();
        }
    }

    std::unique_ptr<PrefsStore> store(new PrefsStore(file, PrefsStorage::File));
    store->db_ = opened->db.release();
    store->cache_ = std::move(opened->cache);
    if (!store->PrepareStatements()) {
        store.reset();
        return fallback();
    }

    if (auto workerDb = OpenWorkerConnection(file)) {
        store->workerDb_ = workerDb->release();
        store->worker_ = std::thread([s = store.get()] { s->WorkerLoop(); });
    } else {
        log::Error("prefs: no checkpoint connection to {}: {}; checkpoints only on request",
                   file.string(), workerDb.error().message);
    }
    return store;
}

std::unique_ptr<PrefsStore> PrefsStore::OpenInMemory() {
    std::unique_ptr<PrefsStore> store(new PrefsStore({}, PrefsStorage::Memory));
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, kOpenFlags | SQLITE_OPEN_CREATE, nullptr);
    UniqueDb db(raw);
    if (rc != SQLITE_OK || !CreateSchema(raw)) {
        log::Error("prefs: cannot create an in-memory database: {}", ErrorText(raw, rc));
        return std::unique_ptr<PrefsStore>(new PrefsStore({}, PrefsStorage::Fallback));
    }
    store->db_ = db.release();
    if (!store->PrepareStatements())
        return std::unique_ptr<PrefsStore>(new PrefsStore({}, PrefsStorage::Fallback));
    return store;
}

bool PrefsStore::PrepareStatements() {
    auto upsert =
        Prepare(db_,
                "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"
                " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    auto remove = Prepare(db_, "DELETE FROM prefs WHERE key = ?1");
    auto removeAll = Prepare(db_, "DELETE FROM prefs");
    for (const auto* result : {&upsert, &remove, &removeAll}) {
        if (!*result) {
            log::Error("prefs: cannot prepare {}: {}", path_.string(), (*result).error().message);
            return false;
        }
    }
    upsert_ = upsert->release();
    delete_ = remove->release();
    deleteAll_ = removeAll->release();
    return true;
}

PrefsStore::~PrefsStore() {
    if (worker_.joinable()) {
        {
            std::lock_guard lock(workerMutex_);
            stopWorker_ = true;
        }
        workerWake_.notify_one();
        worker_.join();
    }
    sqlite3_close_v2(workerDb_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    sqlite3_finalize(deleteAll_);
    if (db_ && storage_ == PrefsStorage::File) {
        const int rc =
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc != SQLITE_OK)
            log::Warn("prefs: final checkpoint of {}: {}", path_.string(), ErrorText(db_, rc));
    }
    if (db_) {
        const int rc = sqlite3_close(db_);
        if (rc != SQLITE_OK)
            log::Error("prefs: closing {}: {}", path_.string(), ErrorText(db_, rc));
    }
}

const PrefsStore::Value* PrefsStore::Find(std::string_view key) const {
    const auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : &it->second;
}

std::int32_t PrefsStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const Value* v = Find(key);
    const auto* i = v ? std::get_if<std::int32_t>(v) : nullptr;
    return i ? *i : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    const Value* v = Find(key);
    const auto* f = v ? std::get_if<float>(v) : nullptr;
    return f ? *f : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* v = Find(key);
    const auto* s = v ? std::get_if<std::string>(v) : nullptr;
    return s ? *s : std::string(defaultValue);
}

bool PrefsStore::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

namespace {

// Binds text as a parameter; an empty view may have no data pointer, which SQLite would read as
// NULL.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    assert(text.size() <= static_cast<size_t>(INT_MAX));
    sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

}  // namespace

bool PrefsStore::SetInt(std::string_view key, std::int32_t value) {
    return Upsert(key, Value(value));
}

bool PrefsStore::SetFloat(std::string_view key, float value) {
    if (std::isnan(value)) {
        log::Error("prefs: refusing to store NaN for key '{}'", key);
        return false;
    }
    return Upsert(key, Value(value));
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
    return Upsert(key, Value(std::string(value)));
}

bool PrefsStore::Upsert(std::string_view key, Value value) {
    if (!upsert_) return Unavailable("store", key);
    BindText(upsert_, 1, key);
    sqlite3_bind_int(upsert_, 2,
                     static_cast<int>(value.index()));  // Kind follows the variant order
    if (const auto* i = std::get_if<std::int32_t>(&value)) sqlite3_bind_int(upsert_, 3, *i);
    if (const auto* f = std::get_if<float>(&value)) sqlite3_bind_double(upsert_, 3, *f);
    if (const auto* s = std::get_if<std::string>(&value)) BindText(upsert_, 3, *s);
    if (!Commit(upsert_, "store", key)) return false;

    if (const auto it = cache_.find(key); it != cache_.end()) {
        it->second = std::move(value);
    } else {
        cache_.emplace(std::string(key), std::move(value));
    }
    return true;
}

bool PrefsStore::DeleteKey(std::string_view key) {
    if (!delete_) return Unavailable("delete", key);
    BindText(delete_, 1, key);
    if (!Commit(delete_, "delete", key)) return false;
    if (const auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
    return true;
}

bool PrefsStore::DeleteAll() {
    if (!deleteAll_) return Unavailable("delete", "(all keys)");
    if (!Commit(deleteAll_, "delete", "(all keys)")) return false;
    cache_.clear();
    return true;
}

bool PrefsStore::Unavailable(std::string_view what, std::string_view key) const {
    log::Error("prefs: cannot {} key '{}': no usable database at {}", what, key, path_.string());
    return false;
}

bool PrefsStore::Commit(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);  // no parameter keeps pointing at the caller's text
    if (rc != SQLITE_DONE) {
        log::Error("prefs: could not {} key '{}' in {}: {}", what, key, path_.string(),
                   ErrorText(db_, rc));
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    if (worker_.joinable() && ++commitsSinceCheckpoint_ >= kCheckpointEveryCommits)
        RequestCheckpoint();
    return true;
}

void PrefsStore::RequestCheckpoint() {
    if (storage_ != PrefsStorage::File) return;
    commitsSinceCheckpoint_ = 0;
    if (!worker_.joinable()) {
        // No worker connection: checkpoint here, which is why the game asks during a scene load.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return;
    }
    {
        std::lock_guard lock(workerMutex_);
        checkpointRequested_ = true;
    }
    workerWake_.notify_one();
}

void PrefsStore::WorkerLoop() {
    for (;;) {
        {
            std::unique_lock lock(workerMutex_);
            workerWake_.wait(lock, [this] { return stopWorker_ || checkpointRequested_; });
            if (stopWorker_) return;
            checkpointRequested_ = false;
        }
        // PASSIVE never waits for the writer, so the frame thread's commits are not held up.
        const int rc = sqlite3_wal_checkpoint_v2(workerDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                                 nullptr, nullptr);
        if (rc != SQLITE_OK && !IsBusy(rc)) {
            log::Warn("prefs: background checkpoint of {}: {}", path_.string(),
                      ErrorText(workerDb_, rc));
        }
        checkpointsCompleted_.fetch_add(1);
    }
}

}  // namespace ps
