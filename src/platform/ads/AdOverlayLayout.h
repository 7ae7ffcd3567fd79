// AdOverlayLayout: where the front end draws the local ad service's ads and what it writes on
// them, worked out without any drawing library so that every front end lays them out alike.
// From the service's FullScreen() view: a panel over the whole window with the ad's kind, its ad
// unit and a countdown of whole seconds, and a close button in the top-right corner; from its
// Banner() view: a strip across the bottom of the window, as high as the service says. All
// positions are window pixels, origin top-left, y down. Plain functions; any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/ads/AdService.h"

namespace ps {

struct AdRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    // Left and top edges inside, right and bottom edges outside.
    bool Contains(float px, float py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

struct FullScreenAdLayout {
    AdRect panel;           // the whole window: presses anywhere here belong to the ad
    AdRect closeButton;     // top-right, at least kMinCloseSide pixels square
    std::string title;      // "Interstitial" or "Rewarded video"
    std::string unit;       // "Test ad: <ad unit id>"
    std::string countdown;  // "Closes in 3 s"
    std::string note;       // rewarded video: closing early pays nothing; else empty
    int secondsLeft = 0;    // the countdown's number
};

enum class AdHit {
    None,   // no full-screen ad: the press is the game's
    Close,  // the close button
    Ad,     // elsewhere on the ad: taken by the ad, nothing happens
};

// [px] the close button's side: a tenth of the window's shorter side, never under this.
inline constexpr float kMinCloseSide = 44.0f;

// Whole seconds left as a countdown shows them: 2.2 s left reads 3, 0 reads 0. Values that are
// not finite or below zero read 0; absurdly long ones are capped at a million.
int CountdownSeconds(double remaining);

// The full-screen ad's layout in a window `width` × `height` pixels; nothing when no ad is up.
std::optional<FullScreenAdLayout> LayoutFullScreenAd(const std::optional<FullScreenAdView>& ad,
                                                     int width, int height);

// What a press at (x, y) reaches while `ad` is laid out (nothing laid out: None).
AdHit HitTest(const std::optional<FullScreenAdLayout>& ad, float x, float y);

// The banner strip at the bottom of the window, its height capped at the window's; nothing while
// the banner is hidden, not loaded or of no height.
std::optional<AdRect> LayoutBanner(const BannerAdView& banner, int width, int height);

}  // namespace ps
