// Test helper: replaces spdlog's default logger while it lives and keeps every line, at every
// level, as "<level>: <message>" ("error: prefs.db: ..."); the previous logger comes back after.
// One capture lives for one test (or one case); its sink may be written from any thread.
#pragma once

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ps::test {

class LogCapture {
public:
    LogCapture() : previous_(spdlog::default_logger()), sink_(std::make_shared<Sink>()) {
        auto logger = std::make_shared<spdlog::logger>("capture", sink_);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const { return sink_->Lines(); }

    // All lines joined by newlines (for failure messages and substring checks).
    std::string Text() const {
        const auto lines = Lines();
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
        return text;
    }

    // How many times `needle` occurs in Text().
    std::size_t Count(const std::string& needle) const {
        const std::string text = Text();
        std::size_t n = 0;
        for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    }

    // Lines of the level ("info", "warning", "error") that contain `text`.
    int CountAt(const std::string& level, const std::string& text = "") const {
        const auto lines = Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return IsAt(l, level) && l.find(text) != std::string::npos;
        }));
    }

    bool HasExact(const std::string& line) const {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // True when an error line contains `text`.
    bool HasError(const std::string& text) const { return CountAt("error", text) > 0; }

    void Clear() { sink_->Clear(); }

private:
    static bool IsAt(const std::string& line, const std::string& level) {
        return line.rfind(level + ": ", 0) == 0;
    }

    class Sink : public spdlog::sinks::base_sink<std::mutex> {
    public:
        std::vector<std::string> Lines() {
            std::lock_guard lock(mutex_);
            return lines_;
        }
        void Clear() {
            std::lock_guard lock(mutex_);
            lines_.clear();
        }

    protected:
        // base_sink holds mutex_ while it calls this.
        void sink_it_(const spdlog::details::log_msg& msg) override {
            const auto level = spdlog::level::to_string_view(msg.level);
            lines_.push_back(std::string(level.data(), level.size()) + ": " +
                             std::string(msg.payload.data(), msg.payload.size()));
        }
        void flush_() override {}

    private:
        std::vector<std::string> lines_;
    };

    std::shared_ptr<spdlog::logger> previous_;
    std::shared_ptr<Sink> sink_;
};

// The earlier name of the capture; new tests use LogCapture.
using CapturedLog = LogCapture;

}  // namespace ps::test
