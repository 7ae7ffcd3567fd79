/*
 * Accumulates charge up to 100, mirrors it on the indicator and raises OnCharge; this
 * StartUltimate only stores its arguments.
 */
#include "fighters/UltimateAttack.h"

#include <algorithm>

namespace ps {

namespace {
constexpr float kFullCharge = 100.0f;
}  // namespace

void UltimateAttack::onBegin() { SetEnabled(false); }

void UltimateAttack::AddCharge(float value) {
    _charge = std::min(_charge + value, kFullCharge);
    if (_indicator) {
        // True once on reaching full: 90 + 20 is capped at 100 while the old value is 90; the next
        // call finds 100 there.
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

}  // namespace ps
