#include "platform/scene/SceneEvent.h"

#include "platform/core/Log.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

void SceneEvent::Raise() const {
    const std::vector<Call> snapshot = calls;
    for (const Call& call : snapshot) {
        if (!call.target || call.target->IsDestroyed()) continue;
        const TypeInfo* type = call.target->type();
        const Operation* op = type ? type->FindOperation(call.operation) : nullptr;
        if (!op) {
            log::Error("scene event: {} has no operation '{}'", call.target->typeName(), call.operation);
            continue;
        }
        (*op)(*call.target);
    }
    runtime_.Raise();
}

}  // namespace ps
