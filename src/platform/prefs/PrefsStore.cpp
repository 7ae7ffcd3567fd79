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
#include <vector>

namespace ps {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.db";
constexpr std::int64_t kApplicationId = 0x50535046;  // "PSPF" in the file header
constexpr std::int64_t kSchemaVersion = 1;
constexpr int kWorkerBusyTimeoutMs = 1000;
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
constexpr int kReadOnlyFlags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;

constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM prefs";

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

// Why a database file could not be used. `damaged` means its content is unusable: it is not a
// database, fails the check or holds something else, and only then is it moved aside. Any other
// failure (I/O error, full disk, read-only, locked, cannot open) says nothing about the file,
// which is then kept exactly as it is.
struct OpenError {
    std::string message;
    bool damaged = false;
};

std::string ErrorText(sqlite3* db, int rc) {
    return fmt::format("{} (code {})", db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc);
}

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The result codes that speak of the file's content rather than of the system around it.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

OpenError SqliteError(std::string message, int rc) {
    return OpenError{std::move(message), IsDamage(rc)};
}

OpenError Damage(std::string message) {
    return OpenError{std::move(message), true};
}

// The name handed to SQLite. This SQLite reads a name that starts with "file:" as a URI (its
// query could pick another VFS or mode), so a relative path always starts with "./".
std::string SqliteName(const fs::path& file) {
    return file.is_absolute() ? file.string() : (fs::path(".") / file).string();
}

// A URI that opens `file` read-only without locks or a -shm index, every byte of the path
// percent-encoded except letters, digits, "-._~" and "/".
std::string ImmutableUri(const fs::path& file) {
    const std::string path = SqliteName(file);
    std::string uri = path.front() == '/' ? "file://" : "file:";
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                           c == '/';
        uri += plain ? std::string(1, static_cast<char>(c)) : fmt::format("%{:02X}", c);
    }
    return uri + "?immutable=1";
}

tl::expected<UniqueStmt, OpenError> Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return tl::unexpected(SqliteError(fmt::format("'{}': {}", sql, ErrorText(db, rc)), rc));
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
    return tl::unexpected(SqliteError(std::move(text), rc));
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
    return tl::unexpected(SqliteError(fmt::format("'{}': {}", sql, ErrorText(db, rc)), rc));
}

tl::expected<std::int64_t, OpenError> QueryInt(sqlite3* db, const char* sql) {
    auto text = QueryText(db, sql);
    if (!text) return tl::unexpected(text.error());
    return std::strtoll(text->c_str(), nullptr, 10);
}

// Runs the integrity check and the header checks. True for an empty database (a new file);
// false when the file holds our table; an error when it is damaged, foreign or unreadable.
tl::expected<bool, OpenError> CheckFile(sqlite3* db) {
    auto check = QueryText(db, "PRAGMA quick_check");
    if (!check) return tl::unexpected(check.error());
    if (*check != "ok") return tl::unexpected(Damage("quick check failed: " + *check));

    auto appId = QueryInt(db, "PRAGMA application_id");
    if (!appId) return tl::unexpected(appId.error());
    auto version = QueryInt(db, "PRAGMA user_version");
    if (!version) return tl::unexpected(version.error());
    auto objects = QueryInt(db, "SELECT count(*) FROM sqlite_schema");
    if (!objects) return tl::unexpected(objects.error());

    if (*appId == 0 && *version == 0 && *objects == 0) return true;
    if (*appId != kApplicationId) {
        return tl::unexpected(
            Damage(fmt::format("not a preferences database (application id {})", *appId)));
    }
    if (*version != kSchemaVersion) {
        return tl::unexpected(Damage(fmt::format("unknown schema version {}", *version)));
    }
    auto columns = QueryText(db, "SELECT group_concat(name, ',') FROM pragma_table_info('prefs')");
    if (!columns) return tl::unexpected(columns.error());
    if (*columns != "key,kind,value") {
        return tl::unexpected(Damage(fmt::format("table prefs has columns '{}'", *columns)));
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

// A stored REAL the game can use: finite and within a float's range (a larger double would
// turn into an infinity, or worse, on the way to float).
bool IsUsableFloat(double value) {
    return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max();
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

// True when the file's -wal holds no commits (absent or empty), so the main file is all of it.
bool LogIsEmpty(const fs::path& file) {
    const fs::path wal = file.string() + "-wal";
    if (!Exists(wal)) return true;
    std::error_code ec;
    const auto size = fs::file_size(wal, ec);
    return !ec && size == 0;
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

// Loads every row into the cache. A read error fails the load (damage or not, by its code); a
// row of the wrong shape, or a float that is not a finite float, is skipped with one warning
// (the rest of the player's settings stay usable).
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
            case Kind::Float: {
                const double value = sqlite3_column_double(s, 2);
                if (!IsUsableFloat(value)) {
                    log::Warn("prefs: {}: skipping key '{}': {} is not a finite float", where, key,
                              value);
                    break;
                }
                cache.emplace(key, static_cast<float>(value));
                break;
            }
            case Kind::String:
                cache.emplace(key, std::string(ColumnText(s, 2)));
                break;
        }
    }
    if (rc != SQLITE_DONE) return tl::unexpected(SqliteError(ErrorText(db, rc), rc));
    return {};
}

// Binds key, kind and value to the upsert statement's three parameters. Text is bound without a
// copy: the caller steps and resets the statement before the strings go.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    // An empty view may have no data pointer, which SQLite would read as NULL.
    assert(text.size() <= static_cast<size_t>(INT_MAX));
    sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                      SQLITE_STATIC);
}

void BindUpsert(sqlite3_stmt* stmt, std::string_view key, const prefs_detail::Value& value) {
    BindText(stmt, 1, key);
    sqlite3_bind_int(stmt, 2, static_cast<int>(value.index()));  // Kind follows the variant order
    if (const auto* i = std::get_if<std::int32_t>(&value)) sqlite3_bind_int(stmt, 3, *i);
    if (const auto* f = std::get_if<float>(&value)) sqlite3_bind_double(stmt, 3, *f);
    if (const auto* s = std::get_if<std::string>(&value)) BindText(stmt, 3, *s);
}

// Steps a bound statement once and leaves it reset with no parameter pointing at caller text.
int StepOnce(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

// One usable connection to the file, in WAL mode, with every row it holds.
struct OpenedFile {
    UniqueDb db;
    prefs_detail::Cache cache;
};

tl::expected<OpenedFile, OpenError> OpenFile(const fs::path& file) {
    std::error_code ec;
    if (Exists(file) && !fs::is_regular_file(file, ec)) {
        return tl::unexpected(Damage("it is not a regular file"));
    }
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(SqliteName(file).c_str(), &raw, kOpenFlags | SQLITE_OPEN_CREATE, nullptr);
    OpenedFile opened{UniqueDb(raw), {}};
    if (rc != SQLITE_OK) {
        return tl::unexpected(SqliteError("cannot open: " + ErrorText(raw, rc), rc));
    }
    // Until the file has passed its checks, closing must not fold a log into it or delete the
    // log: a file that cannot be used is left, or moved aside, as it was found, log included.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(raw, "main") == 1) {
        return tl::unexpected(OpenError{"the file or its folder is read-only"});
    }
    sqlite3_busy_timeout(raw, PrefsStore::kWriteBusyTimeoutMs);

    auto fresh = CheckFile(raw);
    if (!fresh) return tl::unexpected(fresh.error());
    auto mode = QueryText(raw, "PRAGMA journal_mode = WAL");
    if (!mode) return tl::unexpected(mode.error());
    if (*mode != "wal") {
        return tl::unexpected(OpenError{"cannot switch to WAL (journal mode " + *mode + ")"});
    }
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

// Makes <dataDir>/prefs.db usable: creates the folder, opens and checks the file, and moves a
// damaged or foreign one aside (logged as an error) for a fresh one. `damaged` in the result
// means a damaged file could not be moved.
tl::expected<OpenedFile, OpenError> OpenUsable(const fs::path& dataDir, const fs::path& file) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        return tl::unexpected(OpenError{
            fmt::format("cannot create the folder {}: {}", dataDir.string(), ec.message())});
    }
    auto opened = OpenFile(file);
    if (opened || !opened.error().damaged) return opened;

    const std::string reason = opened.error().message;
    auto movedTo = MoveAside(file);
    if (!movedTo) {
        return tl::unexpected(Damage(
            fmt::format("{}, and it could not be moved aside: {}", reason, movedTo.error())));
    }
    log::Error("prefs: {} is unusable ({}); kept it as {} and starting with fresh preferences",
               file.string(), reason, movedTo->string());
    opened = OpenFile(file);
    if (!opened) {
        return tl::unexpected(OpenError{"cannot create a fresh file: " + opened.error().message});
    }
    return opened;
}

// Reads the rows of a file that cannot be opened for writing, changing nothing: first through a
// read-only connection (which still needs a -shm index), then, when the log holds no commits,
// from the main file alone without locks or index, which works in a read-only folder, on a full
// disk and beside a process holding the lock. No file at all reads as no rows.
tl::expected<prefs_detail::Cache, OpenError> ReadWhatCan(const fs::path& file) {
    if (!Exists(file)) return prefs_detail::Cache{};
    auto read = [&file](const std::string& name,
                        int flags) -> tl::expected<prefs_detail::Cache, OpenError> {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
        UniqueDb db(raw);
        if (rc != SQLITE_OK) {
            return tl::unexpected(SqliteError("cannot open: " + ErrorText(raw, rc), rc));
        }
        sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        prefs_detail::Cache rows;
        auto fresh = CheckFile(raw);
        if (!fresh) return tl::unexpected(fresh.error());
        if (*fresh) return rows;
        if (auto loaded = LoadRows(raw, rows, file.string()); !loaded) {
            return tl::unexpected(loaded.error());
        }
        return rows;
    };
    auto rows = read(SqliteName(file), kReadOnlyFlags);
    if (rows || rows.error().damaged || !LogIsEmpty(file)) return rows;
    return read(ImmutableUri(file), kReadOnlyFlags | SQLITE_OPEN_URI);
}

// The checkpoint worker's connection. A connection only learns that the file is in WAL mode when
// it first reads it, and until then a checkpoint silently does nothing: read once here.
tl::expected<UniqueDb, OpenError> OpenWorkerConnection(const fs::path& file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(SqliteName(file).c_str(), &raw, kOpenFlags, nullptr);
    UniqueDb db(raw);
    if (rc != SQLITE_OK) return tl::unexpected(SqliteError(ErrorText(raw, rc), rc));
    sqlite3_busy_timeout(raw, kWorkerBusyTimeoutMs);
    // The store's own connection checkpoints and removes the log when it closes.
    sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    auto objects = QueryText(raw, "SELECT count(*) FROM sqlite_schema");
    if (!objects) return tl::unexpected(objects.error());
    auto mode = QueryText(raw, "PRAGMA journal_mode");
    if (!mode) return tl::unexpected(mode.error());
    if (*mode != "wal") return tl::unexpected(OpenError{"journal mode is " + *mode + ", not wal"});
    return db;
}

// Writes the changes a Fallback store held into a freshly opened file, in one transaction, and
// applies them to `rows` (what the file holds). When the file could not be read at start-up,
// the game never saw its values: for a key the file holds, its value stays and the key is added
// to `kept`; only keys the file lacks are written.
tl::expected<void, OpenError> WritePending(sqlite3* db, const prefs_detail::Pending& pending,
                                           bool clearFirst, bool fileWasRead,
                                           prefs_detail::Cache& rows,
                                           std::vector<std::string>& kept) {
    if (auto begun = Exec(db, "BEGIN IMMEDIATE"); !begun) return begun;
    auto fail = [db](OpenError error) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return tl::unexpected(std::move(error));
    };
    if (clearFirst && !fileWasRead && !rows.empty()) {
        kept.emplace_back("(all keys)");
    } else if (clearFirst) {
        if (auto cleared = Exec(db, kDeleteAllSql); !cleared) return fail(cleared.error());
        rows.clear();
    }
    auto upsert = Prepare(db, kUpsertSql);
    if (!upsert) return fail(upsert.error());
    auto remove = Prepare(db, kDeleteSql);
    if (!remove) return fail(remove.error());
    for (const auto& [key, value] : pending) {
        if (!fileWasRead && rows.contains(key)) {
            kept.push_back(key);
            continue;
        }
        if (value) {
            BindUpsert(upsert->get(), key, *value);
        } else {
            BindText(remove->get(), 1, key);
        }
        const int rc = StepOnce(value ? upsert->get() : remove->get());
        if (rc != SQLITE_DONE) return fail(SqliteError(ErrorText(db, rc), rc));
        if (value) {
            rows.insert_or_assign(key, *value);
        } else {
            rows.erase(key);
        }
    }
    if (auto committed = Exec(db, "COMMIT"); !committed) return fail(committed.error());
    return {};
}

}  // namespace

PrefsStore::PrefsStore(fs::path path, PrefsStorage storage)
    : path_(std::move(path)), storage_(storage) {}

std::unique_ptr<PrefsStore> PrefsStore::Open(const fs::path& dataDir) {
    std::unique_ptr<PrefsStore> store(new PrefsStore(dataDir / kFileName, PrefsStorage::Fallback));
    const fs::path& file = store->path_;
    OpenError failure;
    if (auto opened = OpenUsable(dataDir, file)) {
        if (store->Attach(opened->db.release(), std::move(opened->cache))) return store;
        failure.message = "its statements could not be prepared";
    } else {
        failure = opened.error();
    }

    // The file stays as it is; the game runs on with what could be read of it.
    store->lastReopen_ = std::chrono::steady_clock::now();
    if (failure.damaged) {
        log::Error(
            "prefs: {} is unusable ({}); running on fresh preferences kept in memory, which are "
            "stored once the file can be replaced",
            file.string(), failure.message);
        return store;
    }
    auto rows = ReadWhatCan(file);
    std::string found = "there is no file yet";
    if (rows && Exists(file)) {
        found = fmt::format("kept the file as it is and read its {} values", rows->size());
    } else if (!rows) {
        found =
            fmt::format("kept the file as it is but could not read it ({})", rows.error().message);
    }
    store->fileWasRead_ = rows.has_value();
    if (rows) store->cache_ = std::move(*rows);
    log::Warn(
        "prefs: cannot write {} ({}); {}; changes stay in memory and are stored once the file "
        "can be written",
        file.string(), failure.message, found);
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

bool PrefsStore::Attach(sqlite3* db, prefs_detail::Cache cache) {
    db_ = db;
    if (!PrepareStatements()) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    cache_ = std::move(cache);
    storage_ = PrefsStorage::File;
    if (auto workerDb = OpenWorkerConnection(path_)) {
        workerDb_ = workerDb->release();
        worker_ = std::thread([this] { WorkerLoop(); });
    } else {
        log::Error("prefs: no checkpoint connection to {}: {}; checkpoints only on request",
                   path_.string(), workerDb.error().message);
    }
    return true;
}

bool PrefsStore::PrepareStatements() {
    auto upsert = Prepare(db_, kUpsertSql);
    auto remove = Prepare(db_, kDeleteSql);
    auto removeAll = Prepare(db_, kDeleteAllSql);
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

bool PrefsStore::Reopen() {
    if (storage_ != PrefsStorage::Fallback || path_.empty()) return false;
    lastReopen_ = std::chrono::steady_clock::now();
    auto opened = OpenUsable(path_.parent_path(), path_);
    if (!opened) {
        spdlog::debug("prefs: {} still cannot be written: {}", path_.string(),
                      opened.error().message);
        return false;
    }
    std::vector<std::string> kept;
    const std::size_t changes = unsavedChanges();
    if (auto written = WritePending(opened->db.get(), pending_, pendingClear_, fileWasRead_,
                                    opened->cache, kept);
        !written) {
        spdlog::debug("prefs: {} still cannot be written: {}", path_.string(),
                      written.error().message);
        return false;
    }
    if (!Attach(opened->db.release(), std::move(opened->cache))) return false;
    pending_.clear();
    pendingClear_ = false;
    fileWasRead_ = true;
    log::Info("prefs: {} can be written again; stored the {} changes kept in memory",
              path_.string(), changes - kept.size());
    if (!kept.empty()) {
        log::Warn(
            "prefs: {} could not be read at start-up, so its values of {} were kept over this "
            "run's changes",
            path_.string(), fmt::join(kept, ", "));
    }
    return true;
}

PrefsStore::~PrefsStore() {
    if (storage_ == PrefsStorage::Fallback && unsavedChanges() > 0 && !Reopen() && !path_.empty()) {
        log::Warn("prefs: {} changes of this run could not be stored in {}", unsavedChanges(),
                  path_.string());
    }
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

bool PrefsStore::SetInt(std::string_view key, std::int32_t value) {
    return Upsert(key, Value(value));
}

bool PrefsStore::SetFloat(std::string_view key, float value) {
    // SQLite would store NaN as NULL, and an infinity would be refused when read back.
    if (!std::isfinite(value)) {
        log::Error("prefs: refusing to store {} for key '{}'", value, key);
        return false;
    }
    return Upsert(key, Value(value));
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
    return Upsert(key, Value(std::string(value)));
}

void PrefsStore::KeepInMemory(std::string_view key, std::optional<Value> value) {
    if (value) {
        if (const auto it = cache_.find(key); it != cache_.end()) {
            it->second = *value;
        } else {
            cache_.emplace(std::string(key), *value);
        }
    } else if (const auto it = cache_.find(key); it != cache_.end()) {
        cache_.erase(it);
    }
    if (const auto it = pending_.find(key); it != pending_.end()) {
        it->second = std::move(value);
    } else {
        pending_.emplace(std::string(key), std::move(value));
    }
}

bool PrefsStore::WriteWhileFallback() {
    const auto interval = std::chrono::milliseconds(kReopenIntervalMs);
    return std::chrono::steady_clock::now() - lastReopen_ >= interval && Reopen();
}

bool PrefsStore::Upsert(std::string_view key, Value value) {
    if (storage_ == PrefsStorage::Fallback) {
        KeepInMemory(key, std::move(value));
        return WriteWhileFallback();
    }
    BindUpsert(upsert_, key, value);
    if (!Commit(upsert_, "store", key)) return false;

    if (const auto it = cache_.find(key); it != cache_.end()) {
        it->second = std::move(value);
    } else {
        cache_.emplace(std::string(key), std::move(value));
    }
    return true;
}

bool PrefsStore::DeleteKey(std::string_view key) {
    if (storage_ == PrefsStorage::Fallback) {
        KeepInMemory(key, std::nullopt);
        return WriteWhileFallback();
    }
    BindText(delete_, 1, key);
    if (!Commit(delete_, "delete", key)) return false;
    if (const auto it = cache_.find(key); it != cache_.end()) cache_.erase(it);
    return true;
}

bool PrefsStore::DeleteAll() {
    if (storage_ == PrefsStorage::Fallback) {
        cache_.clear();
        pending_.clear();
        pendingClear_ = true;
        return WriteWhileFallback();
    }
    if (!Commit(deleteAll_, "delete", "(all keys)")) return false;
    cache_.clear();
    return true;
}

bool PrefsStore::Commit(sqlite3_stmt* stmt, std::string_view what, std::string_view key) {
    const int rc = StepOnce(stmt);
    if (rc != SQLITE_DONE) {
        log::Error("prefs: could not {} key '{}' in {}: {}", what, key, path_.string(),
                   ErrorText(db_, rc));
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    ++commitsCompleted_;
    if (worker_.joinable() && ++commitsSinceCheckpoint_ >= kCheckpointEveryCommits)
        RequestCheckpoint();
    return true;
}

void PrefsStore::RequestCheckpoint() {
    if (storage_ == PrefsStorage::Fallback) {
        // A scene load is a good moment to try the file again: a hitch does not show.
        Reopen();
        return;
    }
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
