// Initializer: the start-up component of the first scene. At onBegin it loads the saved
// settings (StaticData::Init), starts the analytics service (ConfigureAlalytics) and keeps the
// screen awake. The analytics dependency check completes on a worker thread, where it only
// reports the app-open event or logs why it cannot. Main thread only (that completion aside).
#pragma once

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class Initializer : public Component {
public:
    void onBegin() override;
    // Checks the analytics service's dependencies; once available, reports the app opening.
    void ConfigureAlalytics();

    static void Reflect(TypeBuilder<Initializer>& t) {
        t.Operation("ConfigureAlalytics", &Initializer::ConfigureAlalytics);
    }
};

}  // namespace ps
