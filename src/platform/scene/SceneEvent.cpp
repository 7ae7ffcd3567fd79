#include "platform/scene/SceneEvent.h"

#include "platform/core/Log.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

void SceneEvent::Raise() const {
    const std::vector<Call> snapshot = calls;
    for (const Call& call : snapshot) {
        // A target in a scene that was unloaded, or destroyed this frame, hears nothing.
        Component* target = call.target.get();
        if (!target || target->IsDestroyed()) continue;
        const TypeInfo* type = target->type();
        const Operation* op = type ? type->FindOperation(call.operation) : nullptr;
        if (!op) {
            log::Error("scene event: {} has no operation '{}'", target->typeName(), call.operation);
            continue;
        }
        (*op)(*target);
    }
    runtime_.Raise();
}

}  // namespace ps
