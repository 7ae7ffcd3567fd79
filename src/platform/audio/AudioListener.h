// AudioListener: the ears of the scene (usually on the camera). While enabled, SoundFollower
// places the sound manager's listener at this object's world position, facing its forward
// (+Z) with its up, every frame in phase 7 (Render). With several enabled, the one enabled last
// is heard. Life cycle: registers on enable, unregisters on disable and destroy.
// Threading: main thread only.
#pragma once

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class SoundFollower;

class AudioListener : public Component {
public:
    static void Reflect(TypeBuilder<AudioListener>&) {}

    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

private:
    SoundFollower* follower_ = nullptr;
};

}  // namespace ps
