/*
 * Sorts a surface's colliders into walkable floor boxes and obstacle shapes. CollectNavGeometry
 * takes the surface's own floor box first, then goes through the colliders, passes over triggers
 * and whatever Moves reports, and sends the rest to the floors or through ObstacleOf to the
 * obstacles. Each obstacle gets a source entry at the same index, and NavObstacleLive reads that
 * entry later to tell whether the obstacle still counts.
 */
#include "platform/navigation/NavSceneGeometry.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {

// Moved by physics or carried by an agent: not part of the level's static shape.
bool Moves(const SceneObject& object) {
    // The walk includes the ancestors, because a collider on a child object travels with a body or
    // agent higher up.
    for (const SceneObject* o = &object; o; o = o->parent()) {
        if (o->GetComponent<NavMeshAgent>()) return true;
        for (const Rigidbody* rb : o->GetComponents<Rigidbody>())
            if (rb->enabled()) return true;
    }
    return false;
}

void CollectChildren(SceneObject& o, std::vector<Collider*>& out) {
    // Stopping here drops the whole subtree, not just this object.
    if (!o.activeInHierarchy() || o.IsDestroyed()) return;
    // Disabled colliders are gathered too; the caller keeps a disabled obstacle as a non-blocking
    // one.
    for (Collider* c : o.GetComponents<Collider>()) out.push_back(c);
    for (SceneObject* child : o.children()) CollectChildren(*child, out);
}

bool Finite(const SceneObject& o) {
    return IsFinite(o.position()) && IsFinite(o.rotation()) && IsFinite(o.lossyScale());
}

NavBox BoxOf(const BoxCollider& box) {
    const SceneObject& o = box.object();
    // The absolute value keeps mirrored scales usable: size (2, 1, 4) at scale (-3, 1, 1) gives
    // half extents (3, 0.5, 2).
    return {o.TransformPoint(box.center), o.rotation(), glm::abs(box.size * o.lossyScale()) * 0.5f};
}

// The shape as an obstacle; false when its values are unusable.
bool ObstacleOf(const Collider& c, NavObstacle& out) {
    const SceneObject& o = c.object();
    const Vec3 s = glm::abs(o.lossyScale());
    const Vec3 center = o.TransformPoint(c.center);
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        if (!IsFinite(box->size) || glm::any(glm::lessThan(box->size, Vec3(0.0f)))) return false;
        out = ObstacleFromBox(BoxOf(*box));
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        if (!std::isfinite(sphere->radius) || sphere->radius < 0) return false;
        // A sphere stays a sphere under uneven scale by taking the largest axis: radius 0.5 at
        // scale (1, 2, 3) becomes 1.5.
        out = ObstacleFromSphere(center, sphere->radius * std::max({s.x, s.y, s.z}));
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        if (!std::isfinite(capsule->radius) || capsule->radius < 0 ||
            !std::isfinite(capsule->height) || capsule->height < 0)
            return false;
        // The direction indexes vector components below, so it is held within 0 to 2.
        const int axis = std::clamp(static_cast<int>(capsule->direction), 0, 2);
        const float r = capsule->radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        // Distance between the two cap centres. Height 2 and radius 0.5 at scale 1 leave 1, so the
        // ends lie 0.5 either side of the centre; a height below the diameter leaves 0, which is a
        // sphere.
        const float straight = std::max(capsule->height * s[axis] - 2.0f * r, 0.0f);
        Vec3 local(0.0f);
        local[axis] = 1.0f;
        const Vec3 half = o.rotation() * local * (straight * 0.5f);
        out = ObstacleFromCapsule(center - half, center + half, r);
    } else {
        return false;
    }
    return true;
}

}  // namespace

NavSceneGeometry CollectNavGeometry(NavMeshSurface& surface) {
    NavSceneGeometry result;
    SceneObject& root = surface.object();
    const Vec3& size = surface.floorSize;
    // A size of all zeros means the surface has no floor box of its own. NaN compares unequal to
    // zero, so it reaches the check below and is reported.
    if (size.x != 0.0f || size.y != 0.0f || size.z != 0.0f) {
        if (!IsFinite(size) || !IsFinite(surface.floorCenter) || !IsFinite(root.position()) ||
            !(size.x > 0) || !(size.y >= 0) || !(size.z > 0))
            log::Error(
                "'{}': NavMeshSurface floor box must be finite with floorSize x and z above "
                "0 and y not negative, found size ({}, {}, {}); left out",
                root.name(), size.x, size.y, size.z);
        else
            result.geometry.floors.push_back(
                {root.position() + surface.floorCenter, IdentityQuat(), size * 0.5f});
    }

    std::vector<Collider*> colliders;
    if (surface.collect == NavCollect::Children)
        CollectChildren(root, colliders);
    else
        colliders = surface.engine().FindAll<Collider>();

    for (Collider* c : colliders) {
        SceneObject& o = c->object();
        if (c->IsDestroyed() || c->isTrigger || Moves(o)) continue;
        const bool floorLayer = surface.floorLayers.Contains(o.layer());
        const auto* box = dynamic_cast<const BoxCollider*>(c);
        if (!floorLayer && !surface.obstacleLayers.Contains(o.layer())) continue;
        if (!Finite(o) || !IsFinite(c->center)) {
            log::Error(
                "'{}': collider with a non-finite position, rotation or scale left out of "
                "the navigation mesh",
                o.name());
            continue;
        }
        // Boxes on a floor layer become floor; other shapes there fall through and become
        // obstacles. Floors carry no on/off state, so a disabled one is left out until the next
        // build.
        if (floorLayer && box) {
            if (!c->enabled()) continue;
            if (!IsFinite(box->size) || glm::any(glm::lessThan(box->size, Vec3(0.0f)))) {
                log::Error(
                    "'{}': floor BoxCollider size must be finite and not negative; left "
                    "out of the navigation mesh",
                    o.name());
                continue;
            }
            result.geometry.floors.push_back(BoxOf(*box));
            continue;
        }
        NavObstacle obstacle;
        if (!ObstacleOf(*c, obstacle)) {
            log::Error(
                "'{}': {} with a non-finite or negative size left out of the navigation mesh",
                o.name(), c->typeName());
            continue;
        }
        // A disabled collider is still recorded, so that enabling it later can cut its footprint
        // without collecting the scene again.
        obstacle.blocking = c->enabled();
        // Both lists grow together here, which keeps source i describing obstacle i.
        result.geometry.obstacles.push_back(std::move(obstacle));
        result.sources.push_back({Ref<const Collider>(c)});
    }
    return result;
}

bool NavObstacleLive(const NavObstacleSource& source) {
    const Collider* c = source.collider.get();
    return c && c->enabled() && !c->IsDestroyed() && c->object().activeInHierarchy() &&
           !c->object().IsDestroyed();
}

}  // namespace ps
