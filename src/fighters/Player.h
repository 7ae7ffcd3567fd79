// Player: the player's fighter. A Character that is also a damage receiver (any strike kills it),
// dies when it falls below the arena (height under -0.5), and whose death ends the round through
// the round controller. It walks where the stick or keys point, fires its ultimate when the stick
// is released (if the charge allows), picks up coins it touches, and drives the HUD's tornado
// alert (levels 1 and 2 only) and the camera's ultimate move. Main thread only.
#pragma once

#include "camera/CameraFollow.h"
#include "contracts/IDamageReceiver.h"
#include "fighters/Character.h"

namespace ps {

class PlayerInputs;
class PlayerMove;

class Player : public Character, public IDamageReceiver {
public:
    static constexpr float kFallHeight = -0.5f;  // [m] below this the player has fallen out

    Event<> OnWin;         // a finish zone reached, or the round won
    Event<> OnLose;        // died, or the round lost
    Event<> OnPickupCoin;  // once per coin touched
    Ref<CameraFollow> _camera;

    void GetDamage() override;
    bool IsDead() override { return _currentCharacterState == State::Death; }
    SceneObject& Transform() override { return Character::Transform(); }

    void OnRoundStart() override;
    void OnRoundEnd(Character* winner) override;

    void onCreate() override;
    void onTick() override;
    void onPhysicsTick() override;
    void onTriggerEntered(Collider& other) override;

    static void Reflect(TypeBuilder<Player>& t);

private:
    void Death();
    void OnStartUltimate();
    void OnUltimateCharge();
    PlayerMove* move() const;
    PlayerInputs* inputs() const;
};

}  // namespace ps
