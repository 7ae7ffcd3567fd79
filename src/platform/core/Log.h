// The game's log: debug, information, warning and error lines through spdlog's default logger.
// Main thread and worker threads may both log (spdlog's default sink is thread-safe).
#pragma once

#include <spdlog/spdlog.h>

namespace ps::log {

template <typename... Args>
void Debug(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    spdlog::debug(fmt, std::forward<Args>(args)...);
}

template <typename... Args>
void Info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    spdlog::info(fmt, std::forward<Args>(args)...);
}

template <typename... Args>
void Warn(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    spdlog::warn(fmt, std::forward<Args>(args)...);
}

template <typename... Args>
void Error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    spdlog::error(fmt, std::forward<Args>(args)...);
}

// Sets the process-wide log level from a name ("info", "warn", "error", "off").
void SetLevel(const std::string& level);

}  // namespace ps::log
