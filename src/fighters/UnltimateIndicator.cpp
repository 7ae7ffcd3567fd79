/*
 * Shows the charge in two ways: as scaled scene objects and as values for a drawn ring. UpdateSize
 * stores the clamped fill and, on the completing call, swaps the fill part for the effect and
 * plays the sound. ResetIndicator undoes that swap, and Ring derives a snapshot from the stored
 * state without changing it.
 */
#include "fighters/UnltimateIndicator.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/SoundSystem.h"
#include "platform/scene/Engine.h"

namespace ps {

void UnltimateIndicator::Reflect(TypeBuilder<UnltimateIndicator>& t) {
    t.Field("_minScale", &UnltimateIndicator::_minScale).AtLeast(0.0).AtMost(limits::kSize);
    t.Field("_maxScale", &UnltimateIndicator::_maxScale).AtLeast(0.0).AtMost(limits::kSize);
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
    // A NaN would pass through clamp, so non-finite input counts as empty; 150 becomes 1.
    _fill = std::isfinite(value) ? std::clamp(value / 100.0f, 0.0f, 1.0f) : 0.0f;
    // Latched: later calls with completeEvent false leave it set until ResetIndicator.
    if (completeEvent) _ready = true;
    if (_indicator) _indicator->SetLocalScale(Vec3((_maxScale - _minScale) / 100.0f * value));
    if (!completeEvent) return;
    if (_chargeComplete) {
        _chargeComplete->object().SetActive(true);
        _chargeComplete->Play();
    }
    if (_indicator) _indicator->SetActive(false);
    SoundOf(engine()).Play(_completeChargeSound, PlayParams{.volume = 1.0f, .category = SoundCategory::Sound});
}

void UnltimateIndicator::ResetIndicator() {
    _fill = 0.0f;
    _ready = false;
    if (_indicator) _indicator->SetActive(true);
    if (_chargeComplete) {
        _chargeComplete->object().SetActive(false);
        _chargeComplete->Stop();
    }
    SetStartSizes();
}

UnltimateIndicator::ChargeRing UnltimateIndicator::Ring(double realTime, bool reducedMotion) const {
    ChargeRing ring;
    ring.fill = _fill;
    ring.startable = _fill >= kStartable;
    ring.ready = _ready;
    if (!_ready) return ring;
    // Steady full glow at normal radius, also when the time cannot feed the sine.
    if (reducedMotion || !std::isfinite(realTime)) {
        ring.glow = 1.0f;
        return ring;
    }
    const double turns = realTime * kPulseHz;
    // Only the fraction of a turn enters the sine, which keeps its argument small at large times.
    // At 0.15625 s, turns is 0.25 and wave 1, giving scale 1.12 and glow 1.
    const float wave = 0.5f + 0.5f * static_cast<float>(std::sin((turns - std::floor(turns)) * 6.283185307179586));
    ring.scale = 1.0f + kPulseScale * wave;
    ring.glow = 0.4f + 0.6f * wave;
    return ring;
}

}  // namespace ps
