/*
 * Drives the player's fighter by its state: OnRoundStart sets Go, and only in Go do ticks steer
 * and physics steps move the body. A strike or a fall leads through Death(), and touching the
 * finish leads to RoundEnd. Handlers subscribed in onCreate link the input and the ultimate to the
 * HUD and camera, while OnWin and OnLose carry the result to listeners.
 */
#include "fighters/Player.h"

#include <fmt/format.h>

#include "arena/Barrel.h"
#include "arena/Coin.h"
#include "contracts/IRoundController.h"
#include "fighters/PlayerAnim.h"
#include "fighters/PlayerInputs.h"
#include "fighters/PlayerMove.h"
#include "persistence/StaticData.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Engine.h"
#include "ui/IHud.h"

namespace ps {

namespace {
constexpr const char* kFinishTag = "Finish";

// The fighter a weapon or tornado belongs to: the Character on its object or above it.
Character* OwnerOf(const Component& part) {
    // Walks upward from the part's own object, so the nearest Character wins when several are
    // nested.
    for (const SceneObject* o = &part.object(); o; o = o->parent())
        if (Character* fighter = o->GetComponent<Character>()) return fighter;
    return nullptr;
}

// The first matching runtime type decides; a striker that is none of the three gives Struck with
// no fighter named.
DeathCause CauseOf(Component& striker) {
    using Kind = DeathCause::Kind;
    if (dynamic_cast<Barrel*>(&striker)) return {Kind::Barrel, {}};
    if (dynamic_cast<UltimateAttack*>(&striker)) return {Kind::Tornado, OwnerOf(striker)};
    if (dynamic_cast<CharacterWeapon*>(&striker)) return {Kind::Hammer, OwnerOf(striker)};
    return {Kind::Struck, {}};
}
}  // namespace

void Player::Reflect(TypeBuilder<Player>& t) {
    ReflectAs(t);
    t.Field("_camera", &Player::_camera);
}

PlayerMove* Player::move() const { return dynamic_cast<PlayerMove*>(_characterMove.get()); }
PlayerInputs* Player::inputs() const { return dynamic_cast<PlayerInputs*>(_characterInput.get()); }

void Player::onCreate() {
    Character::onCreate();
    // The player's parts are of the player's kinds, or the scene is broken.
    const auto* config = dynamic_cast<const PlayerConfig*>(_config.get());
    // Tested before the lines below use all three without a check. A player that fails here gets
    // no subscriptions.
    if (!move() || !inputs() || !config) {
        engine().SetFatalError(fmt::format(
            "Player '{}': needs a PlayerMove mover, a PlayerInputs input and a PlayerConfig", object().name()));
        return;
    }
    move()->SetMaxVelocity(config->MaxVelocityChange());
    // The handlers capture a Ref and not `this`: an event raised after the player is freed finds
    // it empty and does nothing.
    Ref<Player> self(this);
    inputs()->OnUltimateInput.Subscribe([self] {
        if (Player* player = self.get()) player->StartUltimate();
    });
    inputs()->SetEnabled(false);
    OnUltimateStart.Subscribe([self] {
        if (Player* player = self.get()) player->OnStartUltimate();
    });
    // From level 3 on the tornado alert is never shown.
    if (StaticData::CurrentFakeLevel() < 3.0f)
        _ultimate->OnCharge.Subscribe([self] {
            if (Player* player = self.get()) player->OnUltimateCharge();
        });
}

void Player::OnRoundStart() {
    if (PlayerInputs* input = inputs()) input->SetEnabled(true);
    _currentCharacterState = State::Go;
}

void Player::onTick() {
    if (_currentCharacterState != State::Go) return;
    // Tested before steering, and the return keeps a player that has just died from being steered
    // in the same tick. A height of exactly -0.5 is not yet a fall.
    if (object().position().y < kFallHeight) {
        Death({DeathCause::Kind::Fall, {}});
        return;
    }
    if (PlayerMove* mover = move(); mover && inputs()) mover->UpdateMoveDirection(inputs()->GetMoveDirection());
    _characterSounds->Tornado(_ultimate->enabled());
}

void Player::onPhysicsTick() {
    // Uses the direction stored by the latest onTick, since ticks and physics steps need not come
    // in pairs.
    if (_currentCharacterState == State::Go)
        if (PlayerMove* mover = move()) mover->Move();
}

void Player::GetDamage() {
    if (_currentCharacterState != State::Death) Death({DeathCause::Kind::Struck, {}});
}

void Player::GetDamageFrom(Component& striker) {
    if (_currentCharacterState != State::Death) Death(CauseOf(striker));
}

// The order matters: the cause is stored first so that OnLose listeners can read deathCause(), and
// the state is Death before the round is ended, so an OnRoundEnd that follows sees IsDead() and
// does not raise OnLose again.
void Player::Death(DeathCause cause) {
    _deathCause = std::move(cause);
    _characterAnim->SetDeathState(true);
    _characterAnim->EndtUltimate();
    _currentCharacterState = State::Death;
    _characterMove->StopMove();
    _characterWeapon->SetEnabled(false);
    _ultimate->SetEnabled(false);
    _ultimate->BreakUltimate();
    OnLose.Raise();
    if (IRoundController* round = IRoundController::Instance()) round->End();
}

void Player::onTriggerEntered(Collider& other) {
    if (_currentCharacterState == State::Death || _currentCharacterState == State::RoundEnd) return;
    if (other.object().tag() == kFinishTag) {
        // Leaving Go before OnWin is raised stops steering and movement, and makes a second touch
        // of the finish do nothing.
        _currentCharacterState = State::RoundEnd;
        if (auto* anim = dynamic_cast<PlayerAnim*>(_characterAnim.get())) anim->SetWinAnim();
        OnWin.Raise();
        return;
    }
    if (Coin* coin = other.object().GetComponent<Coin>()) {
        OnPickupCoin.Raise();
        // The position is read before Pickup() acts on the coin, so the flight starts where it was
        // touched.
        if (IHud* hud = FindHud()) hud->FlyCoin(coin->object().position());
        coin->Pickup();
    }
}

void Player::OnRoundEnd(Character* winner) {
    Character::OnRoundEnd(winner);
    _characterMove->StopMove();
    if (PlayerMove* mover = move()) mover->UpdateMoveDirection(Vec3(0.0f));
    // A dead player heard its loss when it died, even if it still leads the table.
    if (IsDead()) return;
    // Any other winner, null included, counts as a loss.
    if (winner == this)
        OnWin.Raise();
    else
        OnLose.Raise();
}

void Player::OnStartUltimate() {
    if (IHud* hud = FindHud()) hud->HideTornadoAlert();
    if (CameraFollow* camera = _camera.get()) camera->UltimateAnim(_maxUltimateDuration);
}

void Player::OnUltimateCharge() {
    if (IHud* hud = FindHud()) hud->ShowTornadoAlert();
}

}  // namespace ps
