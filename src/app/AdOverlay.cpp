/*
 * Draws the ad service's current ads with ImGui and keeps input from the game while one fills the
 * window. Handle sorts mouse and finger events into Press and Release. Press notes in held_ who
 * pressed and whether it was on the close button; Release asks for closing only if the press also
 * ends there. Hit tests and drawing use the same layout function, so they agree as long as Draw is
 * given the size that Device reports.
 */
#include "app/AdOverlay.h"

#include <algorithm>

#include <SDL.h>
#include <imgui.h>

#include "platform/ads/AdOverlayLayout.h"
#include "platform/ads/AdService.h"
#include "platform/core/Device.h"

namespace ps::app {

namespace {

std::optional<FullScreenAdLayout> LayoutNow(const IAdService& ads) {
    return LayoutFullScreenAd(ads.FullScreen(), Device::ScreenWidth(), Device::ScreenHeight());
}

ImVec2 Min(const AdRect& r) {
    return {r.x, r.y};
}
// ImGui takes opposite corners, not a size: x 10 with width 30 gives a right edge of 40.
ImVec2 Max(const AdRect& r) {
    return {r.x + r.width, r.y + r.height};
}

// One line of text centred across the window at height `y`.
void Centred(ImDrawList& list, ImFont* font, float size, float width, float y, ImU32 colour,
             const std::string& text) {
    // Measuring stops at the window's width, so an overlong line starts near the left edge, not at
    // a negative x. In an 800 pixel window a 200 pixel text starts at 300.
    const ImVec2 extent = font->CalcTextSizeA(size, width, 0.0f, text.c_str());
    list.AddText(font, size, {(width - extent.x) / 2.0f, y}, colour, text.c_str());
}

}  // namespace

bool AdOverlay::Holds(std::optional<std::int64_t> finger) const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const Held& h) { return h.finger == finger; });
}

bool AdOverlay::Press(IAdService& ads, std::optional<std::int64_t> finger, float x, float y) {
    const AdHit hit = HitTest(LayoutNow(ads), x, y);
    if (hit == AdHit::None) return false;
    // Keeps one entry per finger, or for the mouse; a repeated press does not change where the
    // first one landed.
    if (!Holds(finger)) held_.push_back({finger, hit == AdHit::Close});
    return true;
}

bool AdOverlay::Release(IAdService& ads, std::optional<std::int64_t> finger, float x, float y) {
    const auto it =
        std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.finger == finger; });
    // The ad never took this press, so its release belongs to the game.
    if (it == held_.end()) return false;
    // Copied out first, because erase invalidates the iterator.
    const bool onClose = it->onClose;
    held_.erase(it);
    // The layout is worked out afresh, as the ad may have gone or the window changed size since
    // the press.
    if (onClose && HitTest(LayoutNow(ads), x, y) == AdHit::Close) ads.RequestClose();
    return true;
}

bool AdOverlay::Handle(const SDL_Event& e, IAdService& ads) {
    // SDL gives finger positions as fractions of the window, so they are scaled to pixels: 0.5
    // across 800 pixels is 400.
    const float w = static_cast<float>(Device::ScreenWidth()),
                h = static_cast<float>(Device::ScreenHeight());
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID) return false;  // touches come as fingers
            // Swallowed while an ad is up but not put in held_, so these buttons cannot close it.
            if (e.button.button != SDL_BUTTON_LEFT) return ads.FullScreen().has_value();
            return Press(ads, std::nullopt, static_cast<float>(e.button.x),
                         static_cast<float>(e.button.y));
        case SDL_MOUSEBUTTONUP:
            // Other buttons' releases go through: letting go is harmless, holding on is not.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            return Release(ads, std::nullopt, static_cast<float>(e.button.x),
                           static_cast<float>(e.button.y));
        case SDL_MOUSEMOTION:
            // Takes only the drag of a press the ad holds; plain hovering still reaches the game.
            return e.motion.which != SDL_TOUCH_MOUSEID && Holds(std::nullopt);
        case SDL_FINGERDOWN:
            return Press(ads, e.tfinger.fingerId, e.tfinger.x * w, e.tfinger.y * h);
        case SDL_FINGERMOTION:
            return Holds(e.tfinger.fingerId);
        case SDL_FINGERUP:
            return Release(ads, e.tfinger.fingerId, e.tfinger.x * w, e.tfinger.y * h);
        default:
            return false;
    }
}

void AdOverlay::Draw(const IAdService& ads, int width, int height) {
    ImDrawList& list = *ImGui::GetBackgroundDrawList();  // over the UI drawn before it
    if (const auto banner = LayoutBanner(ads.Banner(), width, height)) {
        list.AddRectFilled(Min(*banner), Max(*banner), IM_COL32(245, 245, 245, 255));
        list.AddRect(Min(*banner), Max(*banner), IM_COL32(66, 133, 244, 255), 0.0f, 0, 2.0f);
        // Two fifths of the strip's height within limits: 50 pixels give 20, while 100 would give
        // 40 and are cut to 36.
        const float size = std::clamp(banner->height * 0.4f, 10.0f, 36.0f);
        list.AddText(font_, size,
                     {banner->x + size * 0.5f, banner->y + (banner->height - size) / 2.0f},
                     IM_COL32(60, 60, 60, 255), "Test ad: banner");
    }
    // Comes after the banner so that the panel covers it where they overlap.
    const auto ad = LayoutFullScreenAd(ads.FullScreen(), width, height);
    if (!ad) return;
    const float w = ad->panel.width, h = ad->panel.height;
    list.AddRectFilled(Min(ad->panel), Max(ad->panel), IM_COL32(20, 24, 38, 255));
    // A width of 400 gives 32 for the title and 16 for the small lines; 1000 would give 80 and is
    // cut to 64.
    const float big = std::clamp(w * 0.08f, 16.0f, 64.0f), small = big * 0.5f;
    const ImU32 white = IM_COL32(255, 255, 255, 255), grey = IM_COL32(170, 178, 196, 255);
    Centred(list, font_, big, w, h * 0.38f, white, ad->title);
    Centred(list, font_, small, w, h * 0.38f + big * 1.4f, grey, ad->unit);
    Centred(list, font_, big * 0.75f, w, h * 0.55f, white, ad->countdown);
    if (!ad->note.empty()) Centred(list, font_, small, w, h * 0.55f + big * 1.2f, grey, ad->note);
    // The close button: a round plate with a cross, drawn as lines (no glyph needed).
    const AdRect& c = ad->closeButton;
    const ImVec2 centre{c.x + c.width / 2.0f, c.y + c.height / 2.0f};
    list.AddCircleFilled(centre, c.width / 2.0f, IM_COL32(255, 255, 255, 60));
    // On a button 100 wide the cross runs from 28 to 72 with strokes 6 thick.
    const float arm = c.width * 0.22f, thickness = std::max(2.0f, c.width * 0.06f);
    list.AddLine({centre.x - arm, centre.y - arm}, {centre.x + arm, centre.y + arm}, white,
                 thickness);
    list.AddLine({centre.x - arm, centre.y + arm}, {centre.x + arm, centre.y - arm}, white,
                 thickness);
}

}  // namespace ps::app
