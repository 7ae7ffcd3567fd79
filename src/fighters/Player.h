// Player: the player's fighter. A Character that is also a damage receiver (any strike kills it),
// dies when it falls below the arena (height under -0.5), and whose death ends the round through
// the round controller. It walks where the stick or keys point, fires its ultimate when the stick
// is released (if the charge allows), picks up coins it touches, and drives the HUD's tornado
// alert (levels 1 and 2 only) and the camera's ultimate move. It remembers what killed it (a
// fighter's hammer or tornado, a barrel, a fall), which the lose popup names. Main thread only.
#pragma once

#include <cstdint>

#include "camera/CameraFollow.h"
#include "contracts/IDamageReceiver.h"
#include "fighters/Character.h"

namespace ps {

class PlayerInputs;
class PlayerMove;

// What killed the player. `by` is the fighter whose hammer or tornado struck (empty otherwise,
// and once that fighter is freed).
struct DeathCause {
    enum class Kind : std::int32_t { None, Struck, Hammer, Tornado, Barrel, Fall };
    Kind kind = Kind::None;  // None: alive
    Ref<Character> by;
};

class Player : public Character, public IDamageReceiver {
public:
    static constexpr float kFallHeight = -0.5f;  // [m] below this the player has fallen out

    Event<> OnWin;         // a finish zone reached, or the round won
    Event<> OnLose;        // died, or the round lost
    Event<> OnPickupCoin;  // once per coin touched
    Ref<CameraFollow> _camera;

    // A strike of unknown origin (Struck).
    void GetDamage() override;
    void GetDamageFrom(Component& striker) override;
    const DeathCause& deathCause() const { return _deathCause; }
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
    void Death(DeathCause cause);
    void OnStartUltimate();
    void OnUltimateCharge();
    PlayerMove* move() const;
    PlayerInputs* inputs() const;

    DeathCause _deathCause;
};

}  // namespace ps
