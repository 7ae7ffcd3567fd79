/*
 * Runs the ultimate as a timed routine and strikes receivers that enter its trigger volume.
 * Enabling the component switches the trigger collider on and disabling it switches it off, while
 * StartUltimate only starts the timer. When the wait ends, charge and indicator are reset and the
 * stored callback runs; BreakUltimate stops a running routine before that, leaving the charge as
 * it is.
 */
#include "fighters/UltimateMeleeAttack.h"

#include "contracts/IDamageReceiver.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {
constexpr float kChargeToStrike = 50.0f;
}  // namespace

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
    _ultimateCor = StartRoutine(Ultimate());
}

void UltimateMeleeAttack::BreakUltimate() {
    if (_ultimateCor.IsRunning()) StopRoutine(_ultimateCor);
    _ultimateCor = {};
}

Routine UltimateMeleeAttack::Ultimate() {
    // The wait is fixed when the routine gets here: duration 4 at charge 50 gives 4 / 100 * 50 = 2
    // seconds.
    co_await WaitSeconds(_duration / 100.0f * _charge);
    // Reset ahead of the callback, which therefore already sees an empty charge.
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
    if (!_layerMask.Contains(other.object().layer()) || _charge < kChargeToStrike) return;
    auto* receiver = other.object().GetComponent<IDamageReceiver>();
    if (!receiver) return;
    receiver->GetDamageFrom(*this);
    OnEnemyDeath.Raise();
}

}  // namespace ps
