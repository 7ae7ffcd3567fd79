/*
 * Builds up a fighter's ultimate charge, runs the timed tornado and drives the charge bar.
 * AddCharge passes each new value to the indicator and raises OnCharge at the cap; the melee
 * StartUltimate then starts a routine that waits, empties the charge, resets the bar and calls the
 * end callback. The trigger collider follows the component's enabled flag, and its enter events
 * arrive through a relay on the collider's object. The charge keeps its value until the wait ends,
 * because both the wait's length and the strike check read it.
 */
#include "arena/TriggerEventReceiver.h"
#include "fighters/IDamageReceiver.h"
#include "fighters/UltimateAttack.h"
#include "platform/audio/SoundManager.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {
constexpr float kFullCharge = 100.0f;
constexpr float kChargeToStrike = 50.0f;
}  // namespace

// --- charge ----------------------------------------------------------------------------------

void UltimateAttack::onBegin() { SetEnabled(false); }

void UltimateAttack::AddCharge(float value) {
    _charge = std::min(_charge + value, kFullCharge);
    if (_indicator) {
        // True only on the step that reaches full: from 95, adding 10 gives 100 and true; the next
        // call finds the old value at 100 and gives false. OnCharge below has no such guard and is
        // raised again.
        const bool completeEvent = static_cast<int>(_charge) >= 100 && static_cast<int>(_oldChargeValue) != 100;
        _indicator->UpdateSize(_charge, completeEvent);
    }
    _oldChargeValue = _charge;
    if (_charge >= kFullCharge) OnCharge.Raise();
}

void UltimateAttack::StartUltimate(float duration, std::function<void()> onEnd) {
    _duration = duration;
    _onEnd = std::move(onEnd);
}

// --- tornado ---------------------------------------------------------------------------------

void UltimateMeleeAttack::Reflect(TypeBuilder<UltimateMeleeAttack>& t) {
    ReflectAs(t);
    t.Field("_ultimateTrigger", &UltimateMeleeAttack::_ultimateTrigger);
    t.Field("_layerMask", &UltimateMeleeAttack::_layerMask);
}

void UltimateMeleeAttack::onBegin() {
    SetEnabled(false);
    if (!_ultimateTrigger) return;
    if (auto* relay = _ultimateTrigger->GetComponent<TriggerEventReceiver>()) {
        _relay = relay;
        _enterToken = relay->OnTriggerEnterAction.Subscribe([this](Collider& c) { OnEnter(c); });
    }
}

void UltimateMeleeAttack::onDestroyed() {
    // The subscribed handler captures this, so it must be gone before the component is.
    if (TriggerEventReceiver* relay = _relay.get()) relay->OnTriggerEnterAction.Unsubscribe(_enterToken);
}

void UltimateMeleeAttack::onEnabled() {
    if (_ultimateTrigger) _ultimateTrigger->SetEnabled(true);
}

void UltimateMeleeAttack::onDisabled() {
    if (_ultimateTrigger) _ultimateTrigger->SetEnabled(false);
}

void UltimateMeleeAttack::StartUltimate(float duration, std::function<void()> onEnd) {
    _duration = duration;
    _onEnd = std::move(onEnd);
    // Started last, since the routine reads _duration to set its wait.
    _ultimateCor = StartRoutine(Ultimate());
}

// Ends the wait early; the charge stays as it is and _onEnd is not called.
void UltimateMeleeAttack::BreakUltimate() {
    if (_ultimateCor.IsRunning()) StopRoutine(_ultimateCor);
    _ultimateCor = {};
}

Routine UltimateMeleeAttack::Ultimate() {
    // Scales with the charge at the start: a duration of 4 gives 4 s at charge 100 and 2 s at 50.
    // Charge added during the wait does not lengthen it.
    co_await WaitSeconds(_duration / 100.0f * _charge);
    _charge = 0.0f;
    _oldChargeValue = 0.0f;
    if (_indicator) _indicator->ResetIndicator();
    if (_onEnd) {
        // The callback breaks this very routine; keep a copy so the call outlives the reset.
        auto onEnd = std::move(_onEnd);
        _onEnd = nullptr;
        onEnd();
    }
}

void UltimateMeleeAttack::OnEnter(Collider& other) {
    // A charge of exactly 50 still strikes.
    if (!_layerMask.Contains(other.object().layer()) || _charge < kChargeToStrike) return;
    auto* receiver = other.object().GetComponent<IDamageReceiver>();
    if (!receiver) return;
    receiver->GetDamage();
    OnEnemyDeath.Raise();
}

// --- indicator -------------------------------------------------------------------------------

void UnltimateIndicator::Reflect(TypeBuilder<UnltimateIndicator>& t) {
    t.Field("_minScale", &UnltimateIndicator::_minScale).AtLeast(0.0);
    t.Field("_maxScale", &UnltimateIndicator::_maxScale).AtLeast(0.0);
    t.Field("_back", &UnltimateIndicator::_back);
    t.Field("_indicator", &UnltimateIndicator::_indicator);
    t.Field("_chargeComplete", &UnltimateIndicator::_chargeComplete);
    t.Field("_completeChargeSound", &UnltimateIndicator::_completeChargeSound);
}

void UnltimateIndicator::SetStartSizes() {
    if (_back) _back->SetLocalScale(Vec3(_maxScale));
    if (_indicator) _indicator->SetLocalScale(Vec3(_minScale));
}

void UnltimateIndicator::onBegin() { SetStartSizes(); }

void UnltimateIndicator::UpdateSize(float value, bool completeEvent) {
    if (_indicator) _indicator->SetLocalScale(Vec3((_maxScale - _minScale) / 100.0f * value));
    if (!completeEvent) return;
    if (_chargeComplete) {
        _chargeComplete->object().SetActive(true);
        _chargeComplete->Play();
    }
    // The fill stays hidden until ResetIndicator shows it again.
    if (_indicator) _indicator->SetActive(false);
    engine().sound().Play(_completeChargeSound, PlayParams{.volume = 1.0f, .category = SoundCategory::Sound});
}

void UnltimateIndicator::ResetIndicator() {
    if (_indicator) _indicator->SetActive(true);
    if (_chargeComplete) {
        _chargeComplete->object().SetActive(false);
        _chargeComplete->Stop();
    }
    SetStartSizes();
}

}  // namespace ps
