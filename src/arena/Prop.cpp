/*
 * Carries a prop from intact to switched off. GetDamage is the hub: it hides the mesh, drops loot,
 * spawns an effect, raises OnDestroy, plays the sound and schedules Disable. The _dead flag makes
 * that path run once, and the marker made in onBegin is kept in _target so GetDamage can withdraw
 * it. A missing loot container, effect or pool is logged and the rest of the sequence still runs.
 */
#include "arena/Prop.h"

#include "arena/LootContainer.h"
#include "arena/ObjectPooler.h"
#include "markers/NavigationManager.h"
#include "platform/audio/SoundFollower.h"
#include "platform/audio/SoundSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OffscreenIndicator.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {
constexpr float kSoundMaxDistance = 40.0f;
constexpr double kDisableDelay = 3.0;
const Vec3 kEffectOffset{0.0f, 1.0f, 0.0f};
}  // namespace

void Prop::Reflect(TypeBuilder<Prop>& t) {
    t.Field("_isNavigationTarget", &Prop::_isNavigationTarget);
    t.Field("_mainMeshRenderer", &Prop::_mainMeshRenderer);
    t.Field("_col", &Prop::_col);
    t.Field("_lootContainer", &Prop::_lootContainer);
    t.Field("_destroySound", &Prop::_destroySound);
    t.Field("_destroyEffects", &Prop::_destroyEffects);
    t.Operation("GetDamage", &Prop::GetDamage);
    t.Operation("Disable", &Prop::Disable);
}

OffscreenIndicator* Prop::target() const {
    return _target.get();
}

void Prop::onBegin() {
    // The marker is added even when the prop is no navigation target, so target() has one to
    // return after onBegin in both cases.
    OffscreenIndicator& marker = object().AddComponent<OffscreenIndicator>();
    marker.SetEnabled(false);
    _target = &marker;
    if (!_isNavigationTarget) return;
    if (NavigationManager* navigation = NavigationManager::Instance())
        navigation->AddTarget(&marker);
}

void Prop::GetDamage() {
    if (_dead) return;
    HideMesh();
    if (Collider* col = _col.get()) col->SetEnabled(false);
    // Set before the loot, the effect and the event, so a strike that comes back from a subscriber
    // returns at the top, and a subscriber asking IsDead already gets true.
    _dead = true;

    if (LootContainer* loot = _lootContainer.get()) {
        loot->Drop();
    } else {
        log::Error("Prop '{}' has no loot container", object().name());
    }
    SpawnEffect();
    OnDestroy.Raise();
    PlaySound();

    OffscreenIndicator* marker = _target.get();
    if (NavigationManager* navigation = NavigationManager::Instance()) {
        navigation->RemoveTarget(marker);
    } else if (marker) {
        // With no navigation manager to withdraw the marker, the prop switches it off itself.
        marker->SetEnabled(false);
    }
    // Until the delay is over the object stays active, hidden and without its collider. The string
    // equals the operation name given in Reflect.
    Invoke("Disable", kDisableDelay);
}

void Prop::Disable() {
    object().SetActive(false);
}

namespace {

// Switches off the mesh renderers below `object`, the last child's subtree first (the order the
// prop always hid its parts in), without collecting them.
void HideParts(const SceneObject& object) {
    const auto& children = object.children();
    // The test comes before the decrement, so the unsigned index never wraps inside the body:
    // three children are visited as 2, 1, 0, and an empty list ends at once.
    for (std::size_t i = children.size(); i-- > 0;) {
        const SceneObject& child = *children[i];
        for (const auto& component : child.components())
            if (auto* part = dynamic_cast<MeshRenderer*>(component.get());
                part && !part->IsDestroyed())
                part->SetEnabled(false);
        HideParts(child);
    }
}

}  // namespace

void Prop::HideMesh() {
    MeshRenderer* main = _mainMeshRenderer.get();
    // The parts are found through the main renderer's object, so without it nothing is hidden.
    if (!main) return;
    main->SetEnabled(false);
    // The parts of a composed mesh sit below the main renderer's object.
    HideParts(main->object());
}

void Prop::SpawnEffect() {
    if (_destroyEffects.empty()) {
        log::Error("Prop '{}' has no break effect", object().name());
        return;
    }
    // The upper bound is excluded: three effects give an index from 0 to 2. The empty check above
    // keeps the range from having no values.
    const int index = Random::Global().Range(0, static_cast<int>(_destroyEffects.size()));
    SceneObject* effect = _destroyEffects[static_cast<std::size_t>(index)].get();
    ObjectPooler* pool = ObjectPooler::SharedInstance;
    if (!effect || !pool) {
        log::Error("Prop '{}': {}", object().name(),
                   effect ? "no shared pool for its break effect" : "its break effect is missing");
        return;
    }
    // This is the identity rotation, w first. QueueObject ignores an all-zero quaternion, so
    // passing identity is what turns a reused copy upright again.
    pool->QueueObject(effect, object().position() + kEffectOffset, Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void Prop::PlaySound() {
    PlayParams params;
    params.volume = 1.0f;
    params.loop = false;
    params.maxDistance = kSoundMaxDistance;
    const SoundId id = SoundFollower::Of(engine()).PlayOn(object(), _destroySound, params);
    // The manager's rolloff is linear already; the distance is set on the playing sound.
    if (id != kNoSound) SoundOf(engine()).SetMaxDistance(id, kSoundMaxDistance);
}

}  // namespace ps
