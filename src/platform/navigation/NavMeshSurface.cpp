/*
 * Connects a surface component to the engine's NavigationWorld, which holds the list of surfaces
 * and the mesh. Enabling adds the surface, the ways of leaving remove it, and Build() makes it the
 * provider again on request.
 */
#include "platform/navigation/NavMeshSurface.h"

#include "platform/navigation/NavigationWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Layers.h"

namespace ps {

void NavMeshSurface::Reflect(TypeBuilder<NavMeshSurface>& t) {
    t.Field("collect", &NavMeshSurface::collect);
    t.Field("floorLayers", &NavMeshSurface::floorLayers);
    t.Field("obstacleLayers", &NavMeshSurface::obstacleLayers);
    t.Field("floorCenter", &NavMeshSurface::floorCenter);
    t.Field("floorSize", &NavMeshSurface::floorSize);
    t.Field("settings", &NavMeshSurface::settings);
    t.Operation("Build", &NavMeshSurface::BuildOperation);
}

NavMeshSurface::NavMeshSurface() {
    // When no layer is called "Ground", floorLayers keeps its default value.
    if (const auto ground = Layers::NameToLayer("Ground")) floorLayers = LayerMask::Of(*ground);
}

NavMeshSurface::~NavMeshSurface() {
    if (world_) world_->RemoveSurface(*this);
}

bool NavMeshSurface::Build() {
    if (!IsActiveAndEnabled()) {
        lastError_ = "the surface is not enabled on an active object";
        return false;
    }
    NavigationWorld& world = NavigationWorld::Of(engine());
    if (!world_) {
        world.AddSurface(*this);
        // AddSurface() reports nothing back here, so success is read from whether this surface
        // became the mesh's source.
        return built();
    }
    // Rebuilt now, this surface provides the mesh from here on.
    std::erase(world.surfaces_, this);
    // Erased first, so the surface is listed once, now at the end as the latest.
    world.surfaces_.push_back(this);
    return world.BuildFrom(*this);
}

bool NavMeshSurface::built() const {
    return world_ && world_->source_ == this;
}

void NavMeshSurface::onEnabled() {
    NavigationWorld::Of(engine()).AddSurface(*this);
}

void NavMeshSurface::onDisabled() {
    if (world_) world_->RemoveSurface(*this);
}

void NavMeshSurface::onDestroyed() {
    if (world_) world_->RemoveSurface(*this);
}

}  // namespace ps
