/*
 * Ties an explosion to the breaking of the Prop on the same object. The prop raises OnDestroy, the
 * callback subscribed in onBegin runs CreateAoe, and the token kept from that subscription lets
 * onDestroyed undo it. Without a Prop nothing is subscribed.
 */
#include "arena/Barrel.h"

#include "arena/Prop.h"
#include "platform/audio/SoundSystem.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Layers.h"

namespace ps {

void Barrel::Reflect(TypeBuilder<Barrel>& t) {
    t.Field("_destroySound", &Barrel::_destroySound);
    t.Operation("CreateAoe", &Barrel::CreateAoe);
}

void Barrel::onBegin() {
    Prop* prop = GetComponent<Prop>();
    if (!prop) {
        log::Error("Barrel '{}' has no Prop on its object", object().name());
        return;
    }
    _prop = prop;
    // The callback holds a Ref, not a bare pointer, so an event that outlives the barrel finds it
    // empty and does nothing.
    Ref<Barrel> self(this);
    _token = prop->OnDestroy.Subscribe([self] {
        if (Barrel* barrel = self.get()) barrel->CreateAoe();
    });
}

void Barrel::onDestroyed() {
    if (Prop* prop = _prop.get()) prop->OnDestroy.Unsubscribe(_token);
}

bool Barrel::ShowsBlastRing() const {
    // Before onBegin the reference is empty, so no ring shows.
    Prop* prop = _prop.get();
    return prop && !prop->IsDead() && IsActiveAndEnabled();
}

void Barrel::CreateAoe() {
    if (const auto player = Layers::NameToLayer("Player")) {
        const std::vector<Collider*> hits = PhysicsWorld::Of(engine()).OverlapSphere(
            object().position(), kRadius, LayerMask::Of(*player));
        // Refs: a strike may end the round and switch things off while we walk the list.
        std::vector<Ref<Collider>> found(hits.begin(), hits.end());
        // Each Ref is resolved only when its turn comes, so a collider destroyed by an earlier
        // strike is skipped.
        for (const Ref<Collider>& hit : found) {
            Collider* collider = hit.get();
            if (!collider) continue;
            if (auto* receiver = collider->object().GetComponent<IDamageReceiver>())
                receiver->GetDamageFrom(*this);
        }
    } else {
        log::Error("Barrel '{}': there is no layer named \"Player\"", object().name());
    }
    PlayParams params;
    params.volume = 1.0f;
    SoundOf(engine()).Play(_destroySound, params);
}

}  // namespace ps
