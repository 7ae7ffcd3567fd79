// Sounds that sit on a scene object: PlayOn starts a positioned sound at the object's world
// position and, every frame in phase 7 (Render, after onLateTick, so after cameras and movers
// have settled), moves it to where the object is now. It also places the sound manager's
// listener on the enabled AudioListener (the most recently enabled one when there are several).
// What happens when the object goes away:
//   freed (destroyed, or its scene unloaded)  every sound on it stops at once;
//   deactivated  a looped sound stops (a hum of something no longer there); a one-shot is let
//                go and finishes at the object's last position.
// Detach(id) lets go of a sound early: it keeps playing where it is, e.g. a pickup jingle that
// should outlive the coin. Life cycle: created on first use by Of(engine), lives as long as the
// engine. Threading: main thread only.
#pragma once

#include "platform/audio/SoundManager.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/scene/FrameSystem.h"

#include <string>
#include <vector>

namespace ps {

class AudioListener;
class Engine;
class SceneObject;

class SoundFollower : public FrameSystem {
public:
    explicit SoundFollower(Engine& engine);
    ~SoundFollower() override;

    static SoundFollower& Of(Engine& engine);

    // Plays `clip` positioned at the object (params.position is replaced by the object's world
    // position); kNoSound when the sound manager refuses (logged there) or the object is not
    // active in a live scene (a deactivated object makes no sound).
    SoundId PlayOn(SceneObject& object, const std::string& clip, PlayParams params = {});
    // Stops following: the sound plays on at its current position.
    void Detach(SoundId id);
    // The object a sound follows, or null.
    SceneObject* Target(SoundId id) const;
    std::size_t FollowedCount() const { return follows_.size(); }

    void AddListener(AudioListener& listener);
    void RemoveListener(AudioListener& listener);
    // The listener that places the sound manager's listener, or null.
    AudioListener* ActiveListener() const;

    void Render(Engine& engine) override;

private:
    struct Follow {
        SoundId id;
        Ref<SceneObject> object;
        bool loop;
    };

    // Stops the sounds of a freed object at once (a Ref alone would notice a frame later).
    void OnFreed(SceneObject& object);

    Engine& engine_;
    EventToken freedToken_ = 0;
    std::vector<Follow> follows_;
    std::vector<Ref<AudioListener>> listeners_;  // in enable order; the last one is heard
};

}  // namespace ps
