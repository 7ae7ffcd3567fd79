// NavMeshSurface: asks for the navigation mesh of a level. Put it on the level's root object:
// when the component becomes enabled with its object active (the level is activated), the mesh is
// built at once from the scene's static colliders, and the agents already enabled are placed on
// it. Disabling it takes the mesh away (agents go off the mesh until another surface builds one).
// With several surfaces enabled, the most recently enabled one provides the engine's mesh; when
// it leaves, the one enabled before it builds at the start of the next frame's navigation phase.
//
// What the mesh is made of (see docs/navigation.md):
//   floor      the upward faces of solid box colliders on `floorLayers`, plus the axis-aligned
//              box floorSize around floorCenter (none while floorSize is zero; y may be 0)
//   obstacles  every other solid collider (box, sphere, capsule) on `obstacleLayers`
// Only static colliders count: no enabled Rigidbody on the object or above it, not a trigger, and
// not on an agent. Colliders of inactive objects are left out. An obstacle whose collider is later
// disabled (or its object deactivated or destroyed) stops blocking within a frame; enabled again,
// it blocks again. Obstacles are taken where they stand at the build; moving one later does not
// move its hole. A build that fails (no floor, values out of range, a level too large) logs an
// error naming the object and leaves no mesh. Main thread only.
#pragma once

#include <array>
#include <string>
#include <utility>

#include "platform/navigation/NavMeshSettings.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class NavigationWorld;

// Which colliders a surface reads.
enum class NavCollect {
    All,       // every active object of the loaded scenes
    Children,  // the surface's object and its active descendants
};

template <>
struct EnumNames<NavCollect> {
    static constexpr std::array<std::pair<NavCollect, const char*>, 2> values{{
        {NavCollect::All, "All"},
        {NavCollect::Children, "Children"},
    }};
};

class NavMeshSurface : public Component {
public:
    NavCollect collect = NavCollect::All;
    LayerMask floorLayers;                  // default: the "Ground" layer
    LayerMask obstacleLayers{0xffffffffu};  // default: every layer
    Vec3 floorCenter{0.0f};                 // offset of the floor box from the object [m]
    Vec3 floorSize{0.0f};                   // edge lengths of the floor box [m; x, z > 0]
    NavMeshSettings settings;

    NavMeshSurface();
    ~NavMeshSurface() override;

    // Registered operation: builds the mesh again from the scene as it is now (the surface then
    // provides the engine's mesh). Returns whether a mesh was built.
    bool Build();
    // This surface's mesh is the engine's mesh now.
    bool built() const;
    // Why the last build failed; empty after a successful one.
    const std::string& lastError() const { return lastError_; }

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<NavMeshSurface>& t);

private:
    friend class NavigationWorld;
    void BuildOperation() { Build(); }

    NavigationWorld* world_ = nullptr;
    std::string lastError_;
};

}  // namespace ps
