/*
 * Counts down an arena's props and places its fighters. onBegin filters _props through IsCounted,
 * subscribes to each remaining prop and hands the same set to the chasing fighters; each destroyed
 * prop then lowers _propsAmount through OnPropDestroyed until OnPropsDestroy is raised.
 * StandOnSpawns is separate and uses only the spawn objects below the level.
 */
#include "round/Level.h"

#include <fmt/format.h>

#include "arena/Barrel.h"
#include "arena/Prop.h"
#include "contracts/IChaseTargets.h"
#include "fighters/Player.h"
#include "platform/scene/Engine.h"

namespace ps {

void Level::Reflect(TypeBuilder<Level>& t) {
    t.Field("_props", &Level::_props);
    t.Operation("GetProps", &Level::GetProps);
}

bool Level::IsCounted(const Prop* prop) {
    return prop && !prop->object().GetComponent<Barrel>();
}

void Level::StandOnSpawns(std::span<Character* const> fighters) const {
    std::vector<const SceneObject*> spots;
    // Numbering must run without gaps: with spawns 1, 2 and 4 only the first two are found.
    for (int k = 1;; ++k) {
        const SceneObject* spot = object().FindChild(fmt::format("Spawns/Fighter Spawn {}", k));
        if (!spot) break;
        spots.push_back(spot);
    }
    const SceneObject* playerSpot = object().FindChild("Spawns/Player Spawn");
    std::size_t next = 0;
    for (Character* fighter : fighters) {
        if (!fighter) continue;
        const SceneObject* spot = nullptr;
        float aside = 0.0f;
        if (dynamic_cast<Player*>(fighter)) {
            spot = playerSpot;
        } else if (!spots.empty()) {
            // With 2 spots, fighters 0 and 1 stand on them, 2 and 3 stand 1.5 to the side, and 4
            // stands 3.0 beside the first. The player does not use up a turn.
            spot = spots[next % spots.size()];
            aside = 1.5f * static_cast<float>(next / spots.size());
            ++next;
        }
        if (!spot) continue;
        Vec3 at = spot->position();
        Vec3 inward = object().position() - at;
        // Height is dropped so that fighters turn without tilting. A spot right at the middle has
        // no direction to normalise, so a fixed side is used.
        inward.y = 0.0f;
        const Vec3 side = glm::length(inward) > 0.0f ? glm::normalize(glm::cross(Vec3(0, 1, 0), inward))
                                                     : Vec3(1, 0, 0);
        at += side * aside;
        fighter->object().SetPosition(at);
        fighter->object().SetRotation(LookRotation(inward));
    }
}

void Level::GetProps() {
    _props.clear();
    std::vector<SceneObject*> stack{&object()};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        // An inactive descendant is skipped with everything below it; the level's own object is
        // walked even when inactive.
        if (o != &object() && !o->activeSelf()) continue;
        for (Prop* prop : o->GetComponents<Prop>())
            if (IsCounted(prop)) _props.emplace_back(prop);
        for (std::size_t i = o->children().size(); i-- > 0;) stack.push_back(o->children()[i]);
    }
}

void Level::onBegin() {
    std::vector<Prop*> targets;
    for (const Ref<Prop>& ref : _props) {
        Prop* prop = ref.get();
        if (!IsCounted(prop)) continue;
        targets.push_back(prop);
        Ref<Level> self(this);
        const EventToken token = prop->OnDestroy.Subscribe([self] {
            if (Level* level = self.get()) level->OnPropDestroyed();
        });
        // The token is kept so that onDestroyed can unsubscribe from props that outlive the level.
        _subscriptions.emplace_back(prop, token);
    }
    _propsAmount = static_cast<std::int32_t>(targets.size());
    HandPropsToFighters(engine(), targets);
}

void Level::OnPropDestroyed() {
    // Each counted prop has one subscription, so the count matches the props left.
    --_propsAmount;
    if (_propsAmount == 0 && OnPropsDestroy.HasSubscribers()) OnPropsDestroy.Raise();
}

void Level::onDestroyed() {
    for (auto& [prop, token] : _subscriptions)
        if (Prop* p = prop.get()) p->OnDestroy.Unsubscribe(token);
    _subscriptions.clear();
}

void HandPropsToFighters(Engine& engine, const std::vector<Prop*>& props) {
    for (IChaseTargets* fighter : engine.FindAll<IChaseTargets>()) fighter->SetProps(props);
}

}  // namespace ps
