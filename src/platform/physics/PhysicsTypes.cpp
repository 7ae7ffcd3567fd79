/*
 * Registers the rigidbody component and the three collider components with the global type
 * registry, each under a string equal to its class name.
 */
#include "platform/physics/PhysicsTypes.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace ps {

void RegisterPhysicsTypes() {
    auto& types = TypeRegistry::Global();
    types.Register<Rigidbody>("Rigidbody");
    types.Register<BoxCollider>("BoxCollider");
    types.Register<SphereCollider>("SphereCollider");
    types.Register<CapsuleCollider>("CapsuleCollider");
}

}  // namespace ps
