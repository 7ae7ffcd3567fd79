// UltimateAttack: the charge (0-100) and the start/end contract of a fighter's ultimate. Its
// enabled flag is on exactly while an ultimate runs (the fighter switches it).
#pragma once

#include <functional>

#include "fighters/UnltimateIndicator.h"
#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class UltimateAttack : public Component {
public:
    Ref<UnltimateIndicator> _indicator;
    Event<> OnCharge;      // after each increase that leaves the charge at 100
    Event<> OnEnemyDeath;  // once per receiver struck by the ultimate

    float Charge() const { return _charge; }
    void AddCharge(float value);
    virtual void StartUltimate(float duration, std::function<void()> onEnd);
    virtual void BreakUltimate() {}

    void onBegin() override;

    template <typename T>
    static void ReflectAs(TypeBuilder<T>& t) {
        t.Field("_indicator", &UltimateAttack::_indicator);
    }
    static void Reflect(TypeBuilder<UltimateAttack>& t) { ReflectAs(t); }

protected:
    float _duration = 0.0f;
    std::function<void()> _onEnd;
    float _charge = 0.0f;
    float _oldChargeValue = 0.0f;
};

}  // namespace ps
