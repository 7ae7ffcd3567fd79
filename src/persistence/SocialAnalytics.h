// SocialAnalytics: wraps the social SDK's app-event logging. One instance lives for the whole
// run on an object kept across scene loads; a copy brought in by a later load switches its
// object off and destroys it at onCreate, so nothing else on that object runs either (the
// loading scene keeps the Initializer beside it: start-up happens once per run). At onBegin it
// reports an app activation, first initialising the SDK when needed. The SDK's callbacks arrive on
// the main thread (the services' mailbox); the hide-game callback sets the game time scale to 1
// when the game is shown and to 0 while it is hidden. Main thread only.
#pragma once

#include <map>
#include <string>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/services/EventLog.h"

namespace ps {

class SocialAnalytics : public Component {
public:
    static constexpr const char* INIT_FAILED = "Failed to Initialize the Socialix SDK";

    // The live instance, or null.
    static SocialAnalytics* instance() { return _instance.get(); }

    void onCreate() override;
    void onBegin() override;
    void onDestroyed() override;

    // Logs an app event named `description` with `value` and `dictionary` as its parameters.
    void LogEvent(const std::string& description, float value, const EventParams& dictionary);

    static void Reflect(TypeBuilder<SocialAnalytics>&) {}

private:
    void InitCallback();
    void OnHideGame(bool isGameShown);

    bool duplicate_ = false;
    static inline Ref<SocialAnalytics> _instance;
    friend struct SocialAnalyticsReset;
};

}  // namespace ps
