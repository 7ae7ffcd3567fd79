/*
 * Switches a fighter's two sounds on and off by wanted state, so callers can repeat a request
 * freely. Each method asks the sound manager whether the id it stored is still playing and acts
 * only when that differs from the request.
 */
#include "fighters/CharacterSounds.h"

#include "platform/audio/SoundFollower.h"
#include "platform/audio/SoundSystem.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {
constexpr float kTornadoMaxDistance = 40.0f;
constexpr float kStopFadeSeconds = 0.25f;
}  // namespace

void CharacterSounds::Reflect(TypeBuilder<CharacterSounds>& t) {
    t.Field("_footsteps", &CharacterSounds::_footsteps);
    t.Field("_tornado", &CharacterSounds::_tornado);
}

void CharacterSounds::Tornado(bool on) {
    SoundManager& sound = SoundOf(engine());
    const bool playing = sound.IsPlaying(_tornadoId);
    if (on) {
        // Player::onTick repeats this request every tick, so a loop that still plays must be left
        // alone or copies would pile up.
        if (playing) return;
        PlayParams params;
        params.volume = 1.0f;
        params.loop = true;
        params.maxDistance = kTornadoMaxDistance;  // linear rolloff is the manager's model
        _tornadoId = SoundFollower::Of(engine()).PlayOn(object(), _tornado, params);
        sound.SetMaxDistance(_tornadoId, kTornadoMaxDistance);
        return;
    }
    if (playing) {
        sound.Stop(_tornadoId, kStopFadeSeconds);
        _tornadoId = -1;
    }
}

void CharacterSounds::FootSteps(bool on) {
    SoundManager& sound = SoundOf(engine());
    const bool playing = sound.IsPlaying(_footstepsId);
    if (on && !playing) {
        // Once the clip has run out, the next call with `on` starts it anew under a fresh id.
        _footstepsId = sound.Play(_footsteps, PlayParams{.volume = 1.0f});
    } else if (!on && playing) {
        sound.Stop(_footstepsId, kStopFadeSeconds);
    }
}

}  // namespace ps
