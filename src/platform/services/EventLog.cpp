/*
 * Turns each event into one line of JSON, keeps the first lines in memory and appends every line
 * to a file when a path is set. Append numbers and writes a line under one lock, so file order
 * matches the numbers. The file is opened by the first write, and a failure is reported once
 * through Fail.
 */
#include "platform/services/EventLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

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

bool EventLog::WriteLine(const std::string& line) {
    if (path_.empty()) return true;
    // After a failed open fd_ stays negative, so the next event tries again.
    if (fd_ < 0) {
        std::error_code ec;
        std::filesystem::create_directories(path_.parent_path(), ec);
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            Fail(std::strerror(errno));
            return false;
        }
    }
    const char* at = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        // A write may take only part of the line: if 25 of 40 bytes go out, the loop sends the
        // other 15. An interrupted call is repeated, while a result of 0 counts as failure so the
        // loop can't spin forever.
        const ssize_t n = ::write(fd_, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Fail(n < 0 ? std::strerror(errno) : "nothing written");
            return false;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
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
