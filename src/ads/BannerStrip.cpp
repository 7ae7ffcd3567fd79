/*
 * Keeps the strip image as tall as the banner it backs. onBegin subscribes to the controller's
 * height event, then sizes the strip once itself so that it has a height before any banner
 * reports. Each later event runs SetImageSize again until onDestroyed drops the subscription.
 */
#include "ads/BannerStrip.h"

#include <algorithm>
#include <cmath>

#include "ads/AdsController.h"
#include "persistence/StaticData.h"
#include "platform/core/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace ps {

void Bottom::Reflect(TypeBuilder<Bottom>& t) {
    t.Field("_bannerBack", &Bottom::_bannerBack);
}

float Bottom::BannerHeight() const {
    const Image* image = _bannerBack.get();
    const RectTransform* rect = image ? image->GetComponent<RectTransform>() : nullptr;
    return rect ? rect->rectSize().y : 0.0f;
}

float Bottom::GetBannerHeight() const {
    const AdsController* ads = AdsController::Instance();
    return ads ? ads->AdBannerHeight() : kNoControllerHeight;
}

void Bottom::SetImageSize(float f) {
    // 50 dp at the 160 dpi baseline, in pixels (halves round to the even neighbour).
    const float a = static_cast<float>(std::nearbyint(Device::Dpi() * 50.0 / 160.0));
    const AdsController* ads = AdsController::Instance();
    // The reported height is only a lower bound. With f = 50 at 320 dpi, a is 100, so without a
    // taller banner m is 100; a window 2000 px high on a canvas of 1000 units then gives 100 /
    // 2000 * 1000 * 1.15 = 57.5 units.
    const float m = std::max({f, a, ads ? ads->AdBannerHeight() : 0.0f});
    Image* image = _bannerBack.get();
    RectTransform* rect = image ? image->GetComponent<RectTransform>() : nullptr;
    object().SetLocalScale({1.0f, 1.0f, 1.0f});
    if (!rect) return;
    float height = 0.0f;
    if (!StaticData::AdsDisabled() && ads) {
        const Canvas* canvas = rect->canvas();
        const float H = canvas ? canvas->pixelRect().height : 0.0f;
        const float C = canvas ? canvas->size().y : 0.0f;
        // The negated test also catches a NaN height. Returning here keeps the strip's previous
        // size.
        if (!(H > 0.0f) || !std::isfinite(m)) return;  // no window to measure against
        height = m / H * C * 1.15f;
    } else if (!StaticData::AdsDisabled()) {
        height = a;
    }
    rect->sizeDelta.y = height;
}

void Bottom::onBegin() {
    if (AdsController* ads = AdsController::Instance()) {
        controller_ = ads;
        token_ = ads->OnSetAdBannerHeight.Subscribe([self = Ref<Bottom>(this)](float height) {
            if (Bottom* strip = self.get()) strip->SetImageSize(height);
        });
    }
    SetImageSize(StaticData::AdsDisabled() ? 0.0f : 50.0f);
}

void Bottom::onDestroyed() {
    // The token belongs to the controller subscribed to in onBegin, which need not be the current
    // Instance().
    if (AdsController* ads = controller_.get()) ads->OnSetAdBannerHeight.Unsubscribe(token_);
}

}  // namespace ps
