/*
 * Registers the image's fields for reflection and offers a fill setter that stores only amounts
 * from 0 to 1.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/Engine.h"
#include "platform/tween/TweenService.h"

namespace ps {

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Field("color", &Image::color);
    t.Field("sprite", &Image::sprite);
    t.Field("fillAmount", &Image::fillAmount).AtLeast(0);
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("cornerRadius", &Image::cornerRadius).AtLeast(0);
    t.Field("raycastTarget", &Image::raycastTarget);
}

void Image::SetFillAmount(float amount) {
    // NaN or infinity leaves the old amount in place, while 1.5 is stored as 1.
    if (std::isfinite(amount)) fillAmount = std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace ps
