// Analytics service: what the game asks of an analytics package. CheckAndFixDependenciesAsync
// runs once per start-up; its completion is called on a worker thread, so it may only log and
// report events (it must touch no game state). LogEvent may be called from any thread.
// LocalAnalytics is the desktop service: its dependency is the data directory it reports to
// (created if missing: the "fix"), and its events go to the EventLog (analytics.jsonl).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "platform/services/EventLog.h"

namespace ps {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,        // the service was switched off on this device
    UnavailableInvalid,         // its configuration is broken
    UnavailableMissing,         // something it needs is not there and could not be made
    UnavailablePermission,      // it may not use what it needs (a read-only data directory)
    UnavailableUpdating,        // a dependency is being updated
    UnavailableUpdateRequired,  // a dependency is too old
    UnavailableOther,
};

// The status's name as written above ("UnavailablePermission").
const char* DependencyStatusName(DependencyStatus status);

class IAnalytics {
public:
    // The service's predefined event reported once the app has opened.
    static constexpr const char* kEventAppOpen = "app_open";

    using DependencyCallback = std::function<void(DependencyStatus)>;

    virtual ~IAnalytics() = default;
    // Checks and, where it can, fixes the service's dependencies without blocking; `done` is
    // called once with the status, on a worker thread.
    virtual void CheckAndFixDependenciesAsync(DependencyCallback done) = 0;
    virtual void LogEvent(std::string_view name, const EventParams& params = {}) = 0;
};

struct LocalAnalyticsOptions {
    // Tests: the check reports this instead of looking at the data directory.
    std::optional<DependencyStatus> forcedStatus;
};

class LocalAnalytics final : public IAnalytics {
public:
    using Options = LocalAnalyticsOptions;

    // `dataDir` is the folder the EventLog writes to ("" = in memory, always available).
    LocalAnalytics(std::shared_ptr<EventLog> events, std::filesystem::path dataDir,
                   Options options = {});
    // Waits for a running check to finish.
    ~LocalAnalytics() override;

    void CheckAndFixDependenciesAsync(DependencyCallback done) override;
    void LogEvent(std::string_view name, const EventParams& params = {}) override;

    // Waits for the running check, if any (tests; the destructor).
    void WaitForCheck();

private:
    DependencyStatus Check() const;

    std::shared_ptr<EventLog> events_;
    std::filesystem::path dataDir_;
    Options options_;
    std::thread worker_;
};

}  // namespace ps
