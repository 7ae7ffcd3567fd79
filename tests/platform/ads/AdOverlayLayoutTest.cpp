// Where the front end draws the local service's ads and what a press on them reaches: the
// countdown in whole seconds, the close button's corner, presses elsewhere taken by the ad, and
// the banner strip at the bottom.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ads/AdOverlayLayout.h"

using namespace ps;

namespace {

TEST(AdOverlayLayout, CountdownShowsWholeSecondsRoundedUp) {
    const struct {
        double remaining;
        int shown;
    } cases[] = {
        {5.0, 5},          {4.01, 5},
        {4.0, 4},          {0.2, 1},
        {0.0, 0},          {-1.0, 0},
        {std::nan(""), 0}, {std::numeric_limits<double>::infinity(), 1'000'000},
    };
    for (const auto& c : cases) EXPECT_EQ(CountdownSeconds(c.remaining), c.shown) << c.remaining;
}

TEST(AdOverlayLayout, FullScreenAdTextsSayItsKindUnitAndTimeLeft) {
    const auto inter =
        LayoutFullScreenAd(FullScreenAdView{AdFormat::Interstitial, "inter-1", 2.2}, 540, 960);
    ASSERT_TRUE(inter);
    EXPECT_EQ(inter->title, "Interstitial");
    EXPECT_EQ(inter->unit, "Test ad: inter-1");
    EXPECT_EQ(inter->countdown, "Closes in 3 s");
    EXPECT_EQ(inter->note, "");

    const auto video =
        LayoutFullScreenAd(FullScreenAdView{AdFormat::RewardedVideo, "", 0.0}, 540, 960);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->title, "Rewarded video");
    EXPECT_EQ(video->unit, "Test ad: (no ad unit)");
    EXPECT_EQ(video->countdown, "Closes in 0 s");
    EXPECT_NE(video->note.find("no reward"), std::string::npos);

    EXPECT_FALSE(LayoutFullScreenAd(std::nullopt, 540, 960));
}

TEST(AdOverlayLayout, ThePressOnTheCloseButtonClosesAndEveryOtherBelongsToTheAd) {
    // 540 × 960: the button is 54 px square, 14 px in from the top and right edges.
    const auto ad =
        LayoutFullScreenAd(FullScreenAdView{AdFormat::Interstitial, "u", 5.0}, 540, 960);
    ASSERT_TRUE(ad);
    EXPECT_FLOAT_EQ(ad->closeButton.width, 54.0f);
    EXPECT_FLOAT_EQ(ad->closeButton.x + ad->closeButton.width, 526.0f);
    EXPECT_FLOAT_EQ(ad->closeButton.y, 14.0f);
    const struct {
        float x, y;
        AdHit hit;
    } cases[] = {
        {499.0f, 41.0f, AdHit::Close},  // the middle
        {472.0f, 14.0f, AdHit::Close},  // top-left corner: inside
        {526.0f, 41.0f, AdHit::Ad},     // right edge: outside
        {499.0f, 68.0f, AdHit::Ad},     // bottom edge: outside
        {270.0f, 480.0f, AdHit::Ad},    // the middle of the screen
        {10.0f, 950.0f, AdHit::Ad},     // where the game's buttons would be
    };
    for (const auto& c : cases) EXPECT_EQ(HitTest(ad, c.x, c.y), c.hit) << c.x << ", " << c.y;
    EXPECT_EQ(HitTest(std::nullopt, 499.0f, 41.0f), AdHit::None);  // no ad: the game's press
}

TEST(AdOverlayLayout, TheCloseButtonStaysLargeEnoughToHitInASmallWindow) {
    const auto ad = LayoutFullScreenAd(FullScreenAdView{}, 120, 200);
    ASSERT_TRUE(ad);
    EXPECT_FLOAT_EQ(ad->closeButton.width, kMinCloseSide);
    EXPECT_GE(ad->closeButton.x, 0.0f);
    EXPECT_LE(ad->closeButton.x + ad->closeButton.width, 120.0f);
}

TEST(AdOverlayLayout, BannerIsABottomStripWhileLoadedAndVisible) {
    const auto strip = LayoutBanner({.visible = true, .heightPx = 169}, 1080, 1920);
    ASSERT_TRUE(strip);
    EXPECT_FLOAT_EQ(strip->x, 0.0f);
    EXPECT_FLOAT_EQ(strip->y, 1920.0f - 169.0f);
    EXPECT_FLOAT_EQ(strip->width, 1080.0f);
    EXPECT_FLOAT_EQ(strip->height, 169.0f);

    const auto capped = LayoutBanner({.visible = true, .heightPx = 500}, 300, 200);
    ASSERT_TRUE(capped);
    EXPECT_FLOAT_EQ(capped->y, 0.0f);
    EXPECT_FLOAT_EQ(capped->height, 200.0f);

    EXPECT_FALSE(LayoutBanner({.visible = false, .heightPx = 169}, 1080, 1920));
    EXPECT_FALSE(LayoutBanner({.visible = true, .heightPx = 0}, 1080, 1920));
    EXPECT_FALSE(LayoutBanner({.visible = true, .heightPx = 90}, 0, 0));  // no window yet
}

}  // namespace
