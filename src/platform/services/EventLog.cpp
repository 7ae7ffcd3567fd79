#include "platform/services/EventLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"

namespace ps {

namespace {

nlohmann::json ToJson(const EventValue& value) {
    return std::visit(
        [](const auto& v) -> nlohmann::json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, double>) {
                if (!std::isfinite(v)) return nullptr;
            }
            return v;
        },
        value);
}

// The size of the whole lines at the start of the file of `fd` (`size` bytes long): up to and
// with its last newline. -1 when the file cannot be read.
off_t WholeLinesSize(int fd, off_t size) {
    char chunk[4096];
    for (off_t end = size; end > 0;) {
        const off_t start = end > off_t{sizeof chunk} ? end - off_t{sizeof chunk} : 0;
        const ssize_t n = ::pread(fd, chunk, static_cast<std::size_t>(end - start), start);
        if (n < 0 && errno == EINTR) continue;
        if (n != end - start) return -1;
        for (ssize_t i = n; i > 0; --i)
            if (chunk[i - 1] == '\n') return start + i;
        end = start;
    }
    return 0;
}

}  // namespace

EventLog::EventLog(std::filesystem::path dataDir)
    : path_(dataDir.empty() ? std::filesystem::path{} : dataDir / kFileName) {}

EventLog::~EventLog() {
    if (fd_ >= 0) ::close(fd_);
}

bool EventLog::Append(const std::string& event, const EventParams& params, const double* value) {
    nlohmann::json jsonParams = nlohmann::json::object();
    // Built before the lock is taken, so other writers wait less.
    for (const auto& [key, v] : params) jsonParams[key] = ToJson(v);

    std::lock_guard lock(mutex_);
    // The ordered type keeps the keys as inserted: t, event, value, params.
    nlohmann::ordered_json line;
    line["t"] = next_++;
    line["event"] = event;
    if (value) line["value"] = std::isfinite(*value) ? nlohmann::ordered_json(*value) : nullptr;
    line["params"] = std::move(jsonParams);
    // Names and texts from anywhere: invalid UTF-8 is replaced rather than refused.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (lines_.size() < kKeptLines) lines_.push_back(text);
    return WriteLine(text + '\n');
}

bool EventLog::Open() {
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    // O_NONBLOCK: opening a FIFO would otherwise wait for a reader, for ever (it has no effect
    // on a regular file). Read access finds the end of the last whole line.
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) {
        Fail(std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        refused_ = true;
        Fail("not a regular file");
        return false;
    }
    // An earlier run that died inside a line left its start: drop it, so this run begins on a
    // line of its own.
    const off_t whole = WholeLinesSize(fd, st.st_size);
    if (whole < 0 || (whole < st.st_size && ::ftruncate(fd, whole) != 0)) {
        Fail(std::strerror(errno));
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool EventLog::Rotate() {
    ::close(fd_);
    fd_ = -1;
    std::error_code ec;
    std::filesystem::rename(path_, path_.parent_path() / kOldFileName, ec);
    if (ec) {
        Fail(fmt::format("cannot move it to {}: {}", kOldFileName, ec.message()));
        return false;
    }
    return Open();
}

bool EventLog::WriteLine(const std::string& line) {
    if (path_.empty()) return true;
    if (refused_) return false;
    if (fd_ < 0 && !Open()) return false;
    off_t start = ::lseek(fd_, 0, SEEK_END);
    if (start < 0) {
        Fail(std::strerror(errno));
        return false;
    }
    if (start > 0 && static_cast<std::size_t>(start) + line.size() > kMaxBytes) {
        if (!Rotate()) return false;
        start = 0;
    }
    ssize_t n;
    do n = ::write(fd_, line.data(), line.size());
    while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(line.size())) return true;
    Fail(n < 0 ? std::string(std::strerror(errno))
               : fmt::format("only {} of {} bytes written", n, line.size()));
    // A line is whole or absent: take back the part that reached the file. Should that fail,
    // the next open drops it.
    if (n > 0 && ::ftruncate(fd_, start) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
    return false;
}

void EventLog::Fail(const std::string& why) {
    if (!failed_)
        log::Warn("{}: cannot write analytics events ({}); they are kept in memory for this run",
                  path_.string(), why);
    failed_ = true;
}

std::vector<std::string> EventLog::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool EventLog::failed() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

}  // namespace ps
