/*
 * Keeps a list pairing sound ids with object references and reconciles it with the sound manager
 * on every Render. PlayOn adds entries; Detach, OnFreed and Render remove them. The sounds
 * themselves live in the manager, so an entry can outlast its sound until the next Render drops
 * it. A second list of listeners decides whose transform places the ear.
 */
#include "platform/audio/SoundFollower.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/SoundSystem.h"
#include "platform/scene/Engine.h"

#include <algorithm>

namespace ps {

SoundFollower::SoundFollower(Engine& engine) : engine_(engine) {
    freedToken_ = engine_.OnObjectFreed.Subscribe([this](SceneObject& o) { OnFreed(o); });
}

// The subscribed lambda captures this, so it must be gone before the follower is; the engine must
// still be alive here.
SoundFollower::~SoundFollower() { engine_.OnObjectFreed.Unsubscribe(freedToken_); }

SoundFollower& SoundFollower::Of(Engine& engine) {
    if (auto* follower = engine.GetSystem<SoundFollower>()) return *follower;
    return engine.AddSystem<SoundFollower>(engine);
}

SoundId SoundFollower::PlayOn(SceneObject& object, const std::string& clip, PlayParams params) {
    if (!object.activeInHierarchy() || object.IsDestroyed()) return kNoSound;
    params.position = object.position();
    const SoundId id = SoundOf(engine_).Play(clip, params);
    if (id != kNoSound) follows_.push_back({id, Ref<SceneObject>(&object), params.loop});
    return id;
}

void SoundFollower::Detach(SoundId id) {
    std::erase_if(follows_, [id](const Follow& f) { return f.id == id; });
}

SceneObject* SoundFollower::Target(SoundId id) const {
    for (const Follow& f : follows_)
        if (f.id == id) return f.object.get();
    return nullptr;
}

void SoundFollower::OnFreed(SceneObject& object) {
    SoundManager& sound = SoundOf(engine_);
    std::erase_if(follows_, [&](const Follow& f) {
        if (f.object != &object) return false;
        sound.Stop(f.id);
        return true;
    });
}

void SoundFollower::AddListener(AudioListener& listener) {
    // Removing first avoids duplicates and moves a listener added again to the back: with A, B
    // listed, adding A gives B, A, and A is heard.
    RemoveListener(listener);
    listeners_.emplace_back(&listener);
}

void SoundFollower::RemoveListener(AudioListener& listener) {
    // Entries whose listener no longer exists are swept out in the same pass.
    std::erase_if(listeners_, [&](const Ref<AudioListener>& l) { return !l || l == &listener; });
}

AudioListener* SoundFollower::ActiveListener() const {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
        if (AudioListener* listener = it->get()) return listener;
    return nullptr;
}

void SoundFollower::Render(Engine& engine) {
    SoundManager& sound = SoundOf(engine);
    std::erase_if(follows_, [&](const Follow& f) {
        if (!sound.Find(f.id)) return true;  // finished or stopped elsewhere
        SceneObject* object = f.object.get();
        if (!object) {
            sound.Stop(f.id);
            return true;
        }
        // Either way the entry is dropped, so reactivating the object later does not pick the
        // sound up again.
        if (!object->activeInHierarchy()) {
            if (f.loop) sound.Stop(f.id);
            return true;  // a one-shot finishes where the object was
        }
        sound.SetPosition(f.id, object->position());
        return false;
    });
    // With no live listener the manager keeps the placement it was last given.
    if (AudioListener* listener = ActiveListener()) {
        const SceneObject& o = listener->object();
        sound.SetListener(o.position(), o.forward(), o.up());
    }
}

}  // namespace ps
