#include "persistence/Initializer.h"

#include "persistence/StaticData.h"
#include "platform/core/Log.h"
#include "platform/scene/Engine.h"
#include "platform/services/PlatformServices.h"

namespace ps {

void Initializer::onBegin() {
    StaticData::Init();
    ConfigureAlalytics();
    PlatformServices::Of(engine()).device().KeepScreenOn(true);
}

void Initializer::ConfigureAlalytics() {
    IAnalytics& analytics = PlatformServices::Of(engine()).analytics();
    // Runs on the service's worker thread: it reaches nothing but the service (which waits for
    // its worker before it goes) and the log.
    analytics.CheckAndFixDependenciesAsync([&analytics](DependencyStatus status) {
        if (status == DependencyStatus::Available)
            analytics.LogEvent(IAnalytics::kEventAppOpen);
        else
            log::Error("Could not resolve all Tallyhub dependencies: {}",
                       DependencyStatusName(status));
    });
}

}  // namespace ps
