// Character: the hub of a fighter (player or computer). Wires its companions together at
// onCreate, copies its tuning from its configuration asset, keeps the round state, turns every
// landed hit into ultimate charge and reported score, starts and ends the ultimate, and hears the
// round's start and end as a round listener.
#pragma once

#include "contracts/IGlobalListener.h"
#include "fighters/CharacterAnim.h"
#include "fighters/CharacterConfig.h"
#include "fighters/CharacterInput.h"
#include "fighters/CharacterMove.h"
#include "fighters/CharacterSounds.h"
#include "fighters/CharacterWeapon.h"
#include "fighters/ComboController.h"
#include "fighters/UltimateAttack.h"
#include "platform/assets/AssetRef.h"

namespace ps {

class Character : public Component, public IGlobalListener {
public:
    enum class State : std::int32_t { None = 0, Death = 1, RoundEnd = 2, Go = 3 };

    AssetRef<CharacterConfig> _config;
    Ref<CharacterInput> _characterInput;
    Ref<CharacterMove> _characterMove;
    Ref<CharacterAnim> _characterAnim;
    Ref<CharacterSounds> _characterSounds;
    Ref<UltimateAttack> _ultimate;
    Ref<CharacterWeapon> _characterWeapon;
    Ref<ComboController> _comboController;
    float _scorePerEnemy = 5.0f;
    float _maxUltimateDuration = 5.0f;
    float _ultimatePerEnemy = 5.0f;
    State _currentCharacterState = State::None;
    Event<> OnUltimateStart;

    void onCreate() override;
    void onBegin() override;
    void onDestroyed() override;
    // Starts the ultimate when the charge is at least 50, the state is Go and none runs.
    virtual void StartUltimate();
    void OnRoundStart() override {}
    void OnRoundEnd(Character* winner) override;
    void OnPause() override {}
    void OnContinue() override {}
    virtual SceneObject& Transform() { return object(); }

    State state() const { return _currentCharacterState; }

    template <typename T>
    static void ReflectAs(TypeBuilder<T>& t) {
        t.Field("_config", &Character::_config);
        t.Field("_characterInput", &Character::_characterInput);
        t.Field("_characterMove", &Character::_characterMove);
        t.Field("_characterAnim", &Character::_characterAnim);
        t.Field("_characterSounds", &Character::_characterSounds);
        t.Field("_ultimate", &Character::_ultimate);
        t.Field("_characterWeapon", &Character::_characterWeapon);
        t.Field("_comboController", &Character::_comboController);
    }
    static void Reflect(TypeBuilder<Character>& t) { ReflectAs(t); }

protected:
    void OnUltimateEnd();

private:
    void OnMove() { _characterAnim->SetMoveState(); }
    void OnIdle() { _characterAnim->SetIdleState(); }
    void OnAttack() { _characterAnim->SetAttackState(true); }
    void OnEnemiesLost() { _characterAnim->SetAttackState(false); }
    void OnEnemyDeath();

    // Our subscriptions to the parts' events; the parts may outlive us.
    EventToken _moveToken = 0, _idleToken = 0, _attackToken = 0, _enemiesLostToken = 0,
               _weaponDeathToken = 0, _ultimateDeathToken = 0;
};

template <>
struct EnumNames<Character::State> {
    static constexpr std::array<std::pair<Character::State, const char*>, 4> values{
        {{Character::State::None, "None"},
         {Character::State::Death, "Death"},
         {Character::State::RoundEnd, "RoundEnd"},
         {Character::State::Go, "Go"}}};
};

}  // namespace ps
