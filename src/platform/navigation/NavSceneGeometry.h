// NavSceneGeometry: reads a NavMeshSurface's floor and obstacles out of the scene's physics
// colliders (shapes sized the way the physics world sizes them: lossy scale, centre offset) into
// a NavGeometry, and remembers which collider each obstacle came from so that switching the
// collider off can open its hole again. Colliders with unusable values are left out with a logged
// error naming their object. Main thread only; runs once per build.
#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "platform/navigation/NavGeometry.h"
#include "platform/physics/Collider.h"

namespace ps {

class NavMeshSurface;

// Where obstacle i of the geometry came from (empty once the collider is freed).
struct NavObstacleSource {
    Ref<const Collider> collider;
};

struct NavSceneGeometry {
    NavGeometry geometry;
    std::vector<NavObstacleSource> sources;  // one per geometry.obstacles entry
};

NavSceneGeometry CollectNavGeometry(NavMeshSurface& surface);

// The collider is still there, enabled, on an active object, and neither is being destroyed.
bool NavObstacleLive(const NavObstacleSource& source);

}  // namespace ps
