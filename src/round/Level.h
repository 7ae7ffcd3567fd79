// Level: the root of one arena layout. Its descendants are the props; _props lists them as the
// level was authored (GetProps fills it). In the first frame after the level is activated it
// counts the counted props (those whose object carries no Barrel), listens to each one's
// OnDestroy and hands them to the computer fighters; when the count steps to 0 it raises
// OnPropsDestroy, once. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class Character;
class Prop;

class Level : public Component {
public:
    Event<> OnPropsDestroy;         // the counted props have all been destroyed
    std::vector<Ref<Prop>> _props;  // as authored, in hierarchy order

    // Authoring: _props = the Props of this object and its active descendants, in hierarchy
    // order, leaving out barrels. Nothing calls it while the game runs.
    void GetProps();
    // Counted props not yet destroyed.
    std::int32_t propsAmount() const { return _propsAmount; }
    // Whether a prop counts toward the level: it is set and carries no Barrel.
    static bool IsCounted(const Prop* prop);
    // Stands the fighters on the level's spawn points, facing the level's middle: the player's
    // fighter on "Spawns/Player Spawn", the others in order on "Spawns/Fighter Spawn 1", 2, ...
    // (more fighters than spots share them, a step apart). Fighters without a spot stay put.
    void StandOnSpawns(std::span<Character* const> fighters) const;

    void onBegin() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<Level>& t);

private:
    void OnPropDestroyed();

    std::int32_t _propsAmount = 0;
    std::vector<std::pair<Ref<Prop>, EventToken>> _subscriptions;
};

// Hands `props` to every chase-target receiver on an active object of the loaded scenes.
void HandPropsToFighters(Engine& engine, const std::vector<Prop*>& props);

}  // namespace ps
