/*
 * Lets a held Space key stop and restart game time from the weapon's tick.
 */
#include "fighters/CharacterWeapon.h"

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

namespace ps {

void CharacterWeapon::onTick() {
    if (!Input::GetKey(KeyCode::Space)) return;
    Time& time = engine().time();
    // A scale of 0.5 goes to 1, not to 0.
    time.SetTimeScale(time.timeScale() == 1.0f ? 0.0f : 1.0f);
}

}  // namespace ps
