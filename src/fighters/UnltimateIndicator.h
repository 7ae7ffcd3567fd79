// UnltimateIndicator: the charge bar near a fighter: a fill part scaled with the charge over a
// background, and an effect and a sound when the charge becomes full. It also keeps the charge
// as the ring the windowed front end draws on the floor around the player (Ring): filling with
// the charge, and pulsing once the tornado is ready.
#pragma once

#include <string>

#include "platform/particles/ParticleSystem.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class UnltimateIndicator : public Component {
public:
    static constexpr float kStartable = 0.5f;   // fill from which the tornado can be started
    static constexpr float kPulseHz = 1.6f;     // [1/s] of the ready ring's pulse
    static constexpr float kPulseScale = 0.12f;  // the ready ring grows by up to this fraction

    // What the floor ring shows at a moment of real time.
    struct ChargeRing {
        float fill = 0.0f;   // 0..1 of the circle, clockwise from the front
        bool startable = false;
        bool ready = false;  // full: the tornado waits for the release
        float scale = 1.0f;  // radius factor (pulses while ready, unless motion is reduced)
        float glow = 0.0f;   // 0..1 brightening while ready
    };

    float _minScale = 0.2f;
    float _maxScale = 1.0f;
    Ref<SceneObject> _back;
    Ref<SceneObject> _indicator;
    Ref<ParticleSystem> _chargeComplete;
    std::string _completeChargeSound = "charge_complete";

    void UpdateSize(float value, bool completeEvent);
    void ResetIndicator();
    ChargeRing Ring(double realTime, bool reducedMotion) const;

    void onBegin() override;

    static void Reflect(TypeBuilder<UnltimateIndicator>& t);

private:
    void SetStartSizes();

    // Not registered: presentation only, rebuilt from the charge the fighter reports.
    float _fill = 0.0f;
    bool _ready = false;
};

}  // namespace ps
