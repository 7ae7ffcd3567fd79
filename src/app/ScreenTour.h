// --show: the game's own screens one after the other (main menu, the settings panel over it,
// gameplay HUD, win popup, the toast over it, lose popup), each switched on through the game's screen manager once the game
// scene is up and held long enough for its fades to finish, so a screenshot of each can be
// taken. It sits in the program because only a picture needs it: the game never tours itself.
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ps {
class Engine;
}

namespace ps::app {

class ScreenTour {
public:
    // The names --show accepts, in the order a round meets them.
    static constexpr std::string_view kScreens[] = {"menu", "settings", "hud", "win", "toast", "lose"};
    static bool IsScreen(std::string_view name);

    explicit ScreenTour(std::vector<std::string> screens) : screens_(std::move(screens)) {}

    // Before a frame: switches to the next screen when the current one has been held long
    // enough. Waits for the game scene (a screen manager) first.
    void BeforeFrame(Engine& engine);
    // The screen on view when this frame is its last one (take its picture now), or nothing.
    std::optional<std::string> ScreenEndingNow() const;
    // After a frame.
    void AfterFrame() {
        if (current_ >= 0) ++held_;
    }
    bool Done() const { return done_; }

    // Frames a screen is held: the screens' fades take 0.5 s (30 frames), the toast's 0.2 s.
    static constexpr int kHoldFrames = 34;
    // Frames of the game scene before the first screen: the round hides the menu as it starts,
    // and a screen shown before that fade ends would be switched off by its end.
    static constexpr int kSettleFrames = 34;

private:
    void Show(Engine& engine, const std::string& screen);

    std::vector<std::string> screens_;
    int current_ = -1;  // index into screens_ of the one on view
    int held_ = 0;      // frames drawn of it
    int settled_ = 0;   // frames seen with the game scene up
    bool done_ = false;
};

// "shot.png" with the screen's name before the extension: "shot-menu.png".
std::string ShotPath(const std::string& path, const std::string& screen);

}  // namespace ps::app
