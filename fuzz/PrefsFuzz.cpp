// The preferences file: each input is the prefs.db of a fresh data folder, opened through the
// preferences store as the game opens it at start-up. The rows are first read on their own,
// read-only, to know what the store should give back.
// Properties: no crash or sanitizer report; the store always ends up on a file (the folder is
// writable); a file it refuses is kept beside it byte for byte; a file it takes gives back every
// well-formed row it holds, never a float that is not finite; a write is acknowledged, and after
// closing and opening again both the write and the rows are still there.
#include <fmt/format.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "FuzzSupport.h"
#include "platform/prefs/PrefsStore.h"

namespace ps::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProbeKey = "fuzz_probe_key";
constexpr std::int32_t kProbeValue = 424242;

struct Setup {
    ScratchDir dir{"prefs"};
    fs::path data = dir.path() / "data";
    Setup() { QuietLogs(); }
};

Setup& Fixed() {
    static Setup setup;
    return setup;
}

// What a row holds, as SQLite stores it: an integer, a real or a text value.
using Stored = std::variant<std::int64_t, double, std::string>;

// The well-formed rows of the file (text key; kind 0 integer, 1 real or 2 text matching the
// value). Keys that occur more than once are left out. Empty when the file cannot be read.
std::map<std::string, Stored> ReadRows(const fs::path& file) {
    std::map<std::string, Stored> rows;
    std::map<std::string, int> seen;
    sqlite3* db = nullptr;
    const std::string uri = "file:" + file.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                if (sqlite3_column_type(stmt, 0) != SQLITE_TEXT) continue;
                const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
                const std::string key(k, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
                if (++seen[key] > 1) continue;
                const int type = sqlite3_column_type(stmt, 2);
                const std::int64_t kind = sqlite3_column_type(stmt, 1) == SQLITE_INTEGER
                                              ? sqlite3_column_int64(stmt, 1)
                                              : -1;
                if (kind == 0 && type == SQLITE_INTEGER) {
                    rows[key] = sqlite3_column_int64(stmt, 2);
                } else if (kind == 1 && type == SQLITE_FLOAT) {
                    rows[key] = sqlite3_column_double(stmt, 2);
                } else if (kind == 2 && type == SQLITE_TEXT) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2));
                    rows[key] =
                        std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 2)));
                }
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close_v2(db);
    for (const auto& [key, count] : seen)
        if (count > 1) rows.erase(key);
    return rows;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files the store moved aside (prefs.db.corrupt-<time>, without its -wal and -shm).
std::vector<fs::path> MovedAside(const fs::path& data) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("prefs.db.corrupt-") && !name.ends_with("-wal") &&
            !name.ends_with("-shm") && !name.ends_with("-journal"))
            found.push_back(entry.path());
    }
    return found;
}

void CheckRows(const PrefsStore& store, const std::map<std::string, Stored>& rows,
               const std::string& when) {
    for (const auto& [key, value] : rows) {
        const std::string at = when + ": key '" + key + "': ";
        if (const auto* i = std::get_if<std::int64_t>(&value)) {
            if (*i < INT32_MIN || *i > INT32_MAX) continue;  // out of range: the store may skip it
            Require(store.GetInt(key, -1) == *i && store.GetInt(key, 1) == *i,
                    [&] { return at + "integer not given back"; });
        } else if (const auto* d = std::get_if<double>(&value)) {
            const float got = store.GetFloat(key, 0.5f);
            Require(std::isfinite(got), [&] {
                return at + fmt::format("float read as {} from the stored {}", got, *d);
            });
            if (std::fabs(*d) <= 3.0e38)
                Require(got == static_cast<float>(*d), [&] { return at + "float not given back"; });
        } else {
            const std::string& s = std::get<std::string>(value);
            Require(store.GetString(key, "\x01") == s, [&] { return at + "text not given back"; });
        }
    }
}

}  // namespace
}  // namespace ps::fuzz

namespace ps::fuzz {
bool ReadOnlyFormat(const std::string& file) {
    return file.size() >= 100 && file.compare(0, 16, std::string("SQLite format 3\0", 16)) == 0 &&
           static_cast<unsigned char>(file[18]) > 2;
}
}  // namespace ps::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ps::fuzz::Fixed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ps::fuzz;
    const fs::path folder = Fixed().data;
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string input(AsText(data, size));
    const fs::path file = Fixed().dir.Write("data/prefs.db", input);
    const auto rows = ReadRows(file);

    bool refused = false;
    {
        auto store = ps::PrefsStore::Open(folder);
        Require(store != nullptr, "Open returned null");
        // A file SQLite cannot use as it stands (an unsupported format, say) is kept unchanged
        // and the store runs on from memory.
        if (store->storage() != ps::PrefsStorage::File) {
            Require(MovedAside(folder).empty(), "a kept file was also moved aside");
            Require(ReadBytes(file) == input, "a file the store could not use was changed");
            return 0;
        }
        const auto moved = MovedAside(folder);
        Require(moved.size() <= 1, "the file was moved aside more than once");
        refused = !moved.empty();
        if (refused) {
            Require(ReadBytes(moved.front()) == input, "the refused file was not kept as it was");
        } else {
            CheckRows(*store, rows, "after opening");
        }
        // SQLite opens a file whose header names a newer write format (byte 18 above 2)
        // read-only: its writes are refused, never acknowledged, and the file is kept.
        if (!refused && ReadOnlyFormat(input)) {
            Require(!store->SetInt(kProbeKey, kProbeValue), "a write into a read-only format was acknowledged");
            return 0;
        }
        Require(store->SetInt(kProbeKey, kProbeValue),
                "a write on an open file was not acknowledged");
        Require(store->GetInt(kProbeKey, 0) == kProbeValue, "a write is not read back");
    }
    auto again = ps::PrefsStore::Open(folder);
    Require(again->storage() == ps::PrefsStorage::File,
            "the store's own file was not opened again");
    Require(MovedAside(folder).size() == (refused ? 1u : 0u),
            "the store's own file was refused on reopening");
    Require(again->GetInt(kProbeKey, 0) == kProbeValue, "an acknowledged write was lost");
    if (!refused) CheckRows(*again, rows, "after reopening");
    return 0;
}
