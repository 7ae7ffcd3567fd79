/*
 * Checks on a worker thread whether the data directory can be used, and passes events straight on
 * to the shared EventLog. The single worker_ is joined before it is reused and before the object
 * goes away.
 */
#include "platform/services/Analytics.h"

#include <unistd.h>

#include "platform/core/Log.h"

namespace ps {

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enum; with no default case, compilers can warn when a
    // new status lacks a name.
    return "UnavailableOther";
}

LocalAnalytics::LocalAnalytics(std::shared_ptr<EventLog> events, std::filesystem::path dataDir,
                               Options options)
    : events_(std::move(events)), dataDir_(std::move(dataDir)), options_(options) {}

LocalAnalytics::~LocalAnalytics() {
    // The worker uses this object's members, so it must end before they are destroyed.
    WaitForCheck();
}

// Must not be called from the check's own callback, since a thread can't join itself.
void LocalAnalytics::WaitForCheck() {
    if (worker_.joinable()) worker_.join();
}

// The data directory must exist (it is made when missing) and take new files.
DependencyStatus LocalAnalytics::Check() const {
    if (options_.forcedStatus) return *options_.forcedStatus;
    if (dataDir_.empty()) return DependencyStatus::Available;
    std::error_code ec;
    // The error code is not examined here; the next test shows whether a directory is there, made
    // now or earlier.
    std::filesystem::create_directories(dataDir_, ec);
    if (!std::filesystem::is_directory(dataDir_, ec)) return DependencyStatus::UnavailableMissing;
    // Creating a file in a directory takes both write and search permission.
    if (::access(dataDir_.c_str(), W_OK | X_OK) != 0)
        return DependencyStatus::UnavailablePermission;
    return DependencyStatus::Available;
}

void LocalAnalytics::CheckAndFixDependenciesAsync(DependencyCallback done) {
    // One check at a time: a second request waits for the first to finish.
    WaitForCheck();
    // Assigning to a thread that is still joinable would terminate the program, hence the wait
    // above.
    worker_ = std::thread([this, done = std::move(done)] {
        const DependencyStatus status = Check();
        if (done) done(status);
    });
}

void LocalAnalytics::LogEvent(std::string_view name, const EventParams& params) {
    events_->Append(std::string(name), params);
}

}  // namespace ps
