// NavSceneGeometry: reads a NavMeshSurface's floor and obstacles out of the scene's physics
// colliders (shapes sized the way the physics world sizes them: lossy scale, centre offset) into
// a NavGeometry, and remembers which collider each obstacle came from so that switching the
// collider off can open its hole again. Colliders with unusable values are left out with a logged
// error naming their object. Main thread only; runs once per build.
#pragma once

#include <vector>

#include "platform/navigation/NavGeometry.h"

namespace ps {

class Collider;
class NavMeshSurface;
class SceneObject;

// Where obstacle i of the geometry came from. `collider` is a key compared against the object's
// components, never dereferenced on its own; `object` is cleared when the object is freed.
struct NavObstacleSource {
    SceneObject* object = nullptr;
    const Collider* collider = nullptr;
};

struct NavSceneGeometry {
    NavGeometry geometry;
    std::vector<NavObstacleSource> sources;  // one per geometry.obstacles entry
};

NavSceneGeometry CollectNavGeometry(NavMeshSurface& surface);

// The collider still on its object, enabled, on an active object and not being destroyed.
bool NavObstacleLive(const NavObstacleSource& source);

}  // namespace ps
