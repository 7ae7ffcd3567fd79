// Helpers for the localization tests: a log capture that keeps every line with its level.
#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

namespace ps::test {

// Replaces the default logger while alive; lines read "<level>: <message>".
class LocalizationLog {
public:
    // The old logger is taken in the initializer list, before the body installs the new one; the
    // destructor needs it to undo the swap.
    LocalizationLog() : previous_(spdlog::default_logger()), sink_(std::make_shared<Sink>()) {
        auto logger = std::make_shared<spdlog::logger>("capture", sink_);
        // A new spdlog logger starts at info, which would drop debug and trace lines before they
        // reached the sink.
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LocalizationLog() { spdlog::set_default_logger(previous_); }

    std::vector<std::string> Lines() const { return sink_->Lines(); }
    // Lines of the level ("info", "error") that contain `text`.
    int Count(const std::string& level, const std::string& text = "") const {
        const auto lines = Lines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
                // The level must open the line, so an "info" line that mentions "error: " in its
                // message is not counted as an error. The default empty text is found in every
                // line and leaves only the level to decide.
                return l.rfind(level + ": ", 0) == 0 && l.find(text) != std::string::npos;
            }));
    }
    bool HasExact(const std::string& line) const {
        const auto lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    void Clear() { sink_->Clear(); }

private:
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
        // Runs with mutex_ already held by base_sink, so locking it here again would deadlock.
        // Lines and Clear are called from outside and take the lock themselves.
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

}  // namespace ps::test
