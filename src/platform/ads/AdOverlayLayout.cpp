/*
 * Turns the ad service's views into rectangles, texts and press results by plain arithmetic,
 * keeping no state. LayoutFullScreenAd builds the layout that HitTest later reads, so a press is
 * tested against the very button that was laid out. An empty optional passes through both as no
 * ad. LayoutBanner stands apart and needs only the banner view and the window size.
 */
#include "platform/ads/AdOverlayLayout.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace ps {

int CountdownSeconds(double remaining) {
    constexpr double kCap = 1'000'000.0;
    if (!(remaining > 0.0)) return 0;  // NaN too
    // The cap comes before the cast, because converting a double beyond int's range is undefined.
    return static_cast<int>(std::ceil(std::min(remaining, kCap)));
}

std::optional<FullScreenAdLayout> LayoutFullScreenAd(const std::optional<FullScreenAdView>& ad,
                                                     int width, int height) {
    if (!ad) return std::nullopt;
    const float w = static_cast<float>(std::max(width, 0));
    const float h = static_cast<float>(std::max(height, 0));
    FullScreenAdLayout layout;
    layout.panel = {0.0f, 0.0f, w, h};
    // A 1280 x 720 window gives side 72 and margin 18, so the button starts at x = 1190; at 320 x
    // 240 the minimum of 44 applies.
    const float side = std::max(kMinCloseSide, std::round(std::min(w, h) * 0.1f));
    const float margin = std::round(side / 4.0f);
    layout.closeButton = {w - margin - side, margin, side, side};
    const bool video = ad->format == AdFormat::RewardedVideo;
    layout.title = video ? "Rewarded video" : "Interstitial";
    layout.unit = "Test ad: " + (ad->adUnitId.empty() ? std::string("(no ad unit)") : ad->adUnitId);
    layout.secondsLeft = CountdownSeconds(ad->remaining);
    layout.countdown = fmt::format("Closes in {} s", layout.secondsLeft);
    if (video) layout.note = "Closing it before the end gives no reward";
    return layout;
}

AdHit HitTest(const std::optional<FullScreenAdLayout>& ad, float x, float y) {
    if (!ad) return AdHit::None;
    return ad->closeButton.Contains(x, y) ? AdHit::Close : AdHit::Ad;
}

std::optional<AdRect> LayoutBanner(const BannerAdView& banner, int width, int height) {
    if (!banner.visible || banner.heightPx <= 0 || width <= 0 || height <= 0) return std::nullopt;
    const float h = static_cast<float>(std::min(banner.heightPx, height));
    return AdRect{0.0f, static_cast<float>(height) - h, static_cast<float>(width), h};
}

}  // namespace ps
