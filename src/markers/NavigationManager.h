// The off-screen prop markers (path finding is platform/navigation, not this).
// NavigationManager: the scene singleton that points the player at the nearest remaining prop.
// It keeps the props' off-screen markers and every frame lights the marker of the single nearest
// one to _player, and only while no listed prop is on screen through the main camera.
// Life cycle: Instance is set at onCreate and cleared when this manager is destroyed (and by
// StaticState::ResetAll); the list starts empty in every freshly loaded scene and shrinks as
// props remove their markers (the markers are held by Ref: one whose object is freed reads as
// empty and is dropped on the next tick).
// Threading: main thread only.
#pragma once

#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class OffscreenIndicator;

class NavigationManager : public Component {
public:
    static NavigationManager* Instance() { return _instance; }

    Ref<SceneObject> _player;                       // distances are measured from its position
    std::vector<Ref<OffscreenIndicator>> _targets;  // in the order of the last sort

    // Appends the marker unless it is listed already (null is ignored).
    void AddTarget(OffscreenIndicator* target);
    // Disables the marker, then removes it from the list if it is there.
    void RemoveTarget(OffscreenIndicator* target);

    void onCreate() override;
    void onTick() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<NavigationManager>& t);

private:
    static NavigationManager* _instance;

    std::vector<std::pair<float, std::size_t>> sortScratch_;  // (distance, place in _targets)
    std::vector<Ref<OffscreenIndicator>> sortedScratch_;
};

}  // namespace ps
