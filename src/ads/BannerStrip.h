// The strip behind the banner ad: class Bottom (its registered name, which scenes use), the UI
// strip at the bottom of the screen that sits behind the banner. It follows the ad controller's
// banner height (OnSetAdBannerHeight) and makes room for the banner: the largest
// of the reported height, 50 density-independent pixels and the controller's banner height,
// converted to canvas units plus 15 percent; 0 high while ads are disabled; 50 dp (taken as
// canvas units) when there is no controller. Main thread only.
#pragma once

#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"

namespace ps {

class AdsController;

class Bottom : public Component {
public:
    static constexpr float kNoControllerHeight = 150.0f;  // [px] GetBannerHeight without one

    Ref<Image> _bannerBack;  // the strip (scene data)

    // [canvas units] the strip's current height.
    float BannerHeight() const;
    // [px] the controller's banner height, or kNoControllerHeight without a controller.
    float GetBannerHeight() const;
    // Resizes the strip for a banner `f` pixels high.
    void SetImageSize(float f);

    void onBegin() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<Bottom>& t);

private:
    Ref<AdsController> controller_;  // the one subscribed to
    EventToken token_ = 0;
};

}  // namespace ps
