/*
 * Registers with the engine's SoundFollower when enabled and withdraws when disabled or destroyed,
 * through the pointer kept from enabling.
 */
#include "platform/audio/AudioListener.h"

#include "platform/audio/SoundFollower.h"
#include "platform/scene/Engine.h"

namespace ps {

void AudioListener::onEnabled() {
    follower_ = &SoundFollower::Of(engine());
    follower_->AddListener(*this);
}

void AudioListener::onDisabled() {
    if (follower_) follower_->RemoveListener(*this);
}

void AudioListener::onDestroyed() {
    if (follower_) follower_->RemoveListener(*this);
}

}  // namespace ps
