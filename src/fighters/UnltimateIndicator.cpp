#include "fighters/UnltimateIndicator.h"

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
    if (_indicator) _indicator->SetActive(true);
    if (_chargeComplete) {
        _chargeComplete->object().SetActive(false);
        _chargeComplete->Stop();
    }
    SetStartSizes();
}

}  // namespace ps
