// EventLog: the file the local analytics service and the local social SDK report to,
// `analytics.jsonl` in the data directory, one JSON object per line:
//   {"t":3,"event":"app_open","params":{}}
// "t" is the event's number in this run (1, 2, ...), handed out under the writer's lock; it is
// never wall-clock time, and nothing in the game reads it. Every line goes to the file in one
// write(2) on a descriptor opened with O_APPEND, so a line is on its way to the disk before
// Append returns: a killed game loses at most the line being written. A line is whole or absent:
// a short write is cut back off, and opening the file drops an unfinished last line. The file is
// kept below kMaxBytes by moving it to kOldFileName; only a regular file is written.
// Threading: Append may be called from any thread; one mutex orders the writers. A file that
// cannot be opened or written (read-only folder, full disk, a FIFO) logs one warning for the run;
// the event is then kept only in memory and the game goes on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace ps {

// A parameter value of an event: a whole number, a number, a string or a flag.
using EventValue = std::variant<std::int64_t, double, std::string, bool>;
using EventParams = std::map<std::string, EventValue>;

class EventLog {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kOldFileName = "analytics.jsonl.1";
    static constexpr std::size_t kKeptLines = 4096;
    // The file never passes this size: the line that would take it past moves it to
    // kOldFileName first (one old generation, so at most twice this on disk).
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;

    // Lines go to <dataDir>/analytics.jsonl; an empty dataDir keeps them in memory only (tests,
    // tools). The folder is created on the first write if needed.
    explicit EventLog(std::filesystem::path dataDir);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Writes one line; `value` (the social SDK's numeric value) is added as "value" when given.
    // Non-finite numbers are written as null. Returns false when the line did not reach the file.
    bool Append(const std::string& event, const EventParams& params, const double* value = nullptr);

    // The first kKeptLines lines of this run, in order (also those that did not reach the file).
    std::vector<std::string> Lines() const;
    const std::filesystem::path& path() const { return path_; }
    // True once the file failed (the warning has been logged).
    bool failed() const;

private:
    // All under mutex_.
    bool WriteLine(const std::string& line);
    bool Open();    // opens the file (a regular one only) and drops an unfinished last line
    bool Rotate();  // moves the file to kOldFileName and opens a new one
    void Fail(const std::string& why);

    std::filesystem::path path_;
    mutable std::mutex mutex_;
    int fd_ = -1;
    std::uint64_t next_ = 1;
    bool failed_ = false;
    bool refused_ = false;  // the path holds something other than a regular file
    std::vector<std::string> lines_;
};

}  // namespace ps
