// Draws the local ad service's ads in the window, since that service has no views of its own: a
// full-screen interstitial or rewarded video as a panel over the game with its kind, a countdown
// and a close button, and the banner as a strip across the bottom (AdOverlayLayout says where).
// While a full-screen ad is up it takes every press, so nothing under it reaches the game's UI;
// a press released on the close button asks the service to close the ad (a rewarded video
// closed before its end pays nothing: the service sees to that). Main thread only; Draw between
// ImGui::NewFrame and ImGui::Render, after the scene and the UI.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

union SDL_Event;
struct ImFont;

namespace ps {
class IAdService;
}

namespace ps::app {

class AdOverlay {
public:
    explicit AdOverlay(ImFont* font) : font_(font) {}

    // Feeds one event; true when the ad took it, and the game must not see it: a mouse press or
    // a touch while a full-screen ad is up, and the drag and release of such a press (also
    // after the ad has gone). Presses that began before the ad stay the game's to the end.
    bool Handle(const SDL_Event& event, IAdService& ads);
    // Draws the banner and the full-screen ad, if any, in a window of `width` × `height` pixels.
    void Draw(const IAdService& ads, int width, int height);

private:
    // A press the ad took: the mouse (no finger) or a finger, and whether it landed on the close
    // button.
    struct Held {
        std::optional<std::int64_t> finger;
        bool onClose = false;
    };
    bool Press(IAdService& ads, std::optional<std::int64_t> finger, float x, float y);
    bool Release(IAdService& ads, std::optional<std::int64_t> finger, float x, float y);
    bool Holds(std::optional<std::int64_t> finger) const;

    ImFont* font_;
    std::vector<Held> held_;
};

}  // namespace ps::app
