/*
 * Reports each hit as a score change and runs a frame-end routine that closes the combo window
 * once hits stop.
 */
#include "fighters/ComboController.h"

#include "fighters/Character.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {
constexpr float kComboWindowSeconds = 1.0f;
}

void ComboController::onBegin() {
    _owner = GetComponent<Character>();
}

void ComboController::OnEnemyDeath(float killReward, bool useCombo) {
    // The routine may start before _lastKillTime is set below, since its first check comes only
    // after a wait for the frame's end.
    if (!_comboCor.IsRunning() && useCombo) _comboCor = StartRoutine(StartCombo());
    OnScoreChanged.Raise(_owner.get(), static_cast<float>(_comboCounter) * killReward);
    _lastKillTime = static_cast<float>(engine().time().time());
}

Routine ComboController::StartCombo() {
    for (;;) {
        co_await EndOfFrame();
        if (static_cast<float>(engine().time().time()) - _lastKillTime > kComboWindowSeconds) {
            _comboCounter = 1;
            _comboCor = {};
            co_return;
        }
    }
}

}  // namespace ps
