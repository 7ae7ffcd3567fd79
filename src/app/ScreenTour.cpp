/*
 * Steps through a list of named screens by counting frames. BeforeFrame waits, then moves current_
 * on and has Show set up that screen. ScreenEndingNow must be asked between BeforeFrame and
 * AfterFrame, since AfterFrame raises the held_ count it compares.
 */
#include "app/ScreenTour.h"

#include <algorithm>

#include "localization/QvLocalizationManager.h"
#include "platform/core/Log.h"
#include "screens/GameplayScreen.h"
#include "screens/LosePopup.h"
#include "screens/MainMenuScreen.h"
#include "screens/SettingsPanel.h"
#include "screens/WinPopup.h"
#include "ui/GuiManager.h"
#include "ui/ToastMessage.h"

namespace ps::app {

bool ScreenTour::IsScreen(std::string_view name) {
    return std::find(std::begin(kScreens), std::end(kScreens), name) != std::end(kScreens);
}

std::string ShotPath(const std::string& path, const std::string& screen) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash: "out.d/shot" has no extension and becomes
    // "out.d/shot-menu".
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (!hasExtension) return path + "-" + screen;
    return path.substr(0, dot) + "-" + screen + path.substr(dot);
}

void ScreenTour::BeforeFrame(Engine& engine) {
    if (done_ || !GuiManager::Instance()) return;  // the game scene is not up yet
    // The first 34 calls that find a manager only count; the 35th puts up the first screen.
    if (settled_ < kSettleFrames) {
        ++settled_;
        return;
    }
    if (current_ >= 0 && held_ < kHoldFrames) return;
    ++current_;
    held_ = 0;
    // An empty list ends the tour at the first step. current_ is now past the end, so
    // ScreenEndingNow tests done_ before it indexes.
    if (current_ >= static_cast<int>(screens_.size())) {
        done_ = true;
        return;
    }
    Show(engine, screens_[static_cast<std::size_t>(current_)]);
}

std::optional<std::string> ScreenTour::ScreenEndingNow() const {
    // held_ does not yet include the frame in progress: it is 33 during the last of 34 frames.
    if (done_ || current_ < 0 || held_ + 1 != kHoldFrames) return std::nullopt;
    return screens_[static_cast<std::size_t>(current_)];
}

// Each screen as a round shows it, whatever was on view before.
void ScreenTour::Show(Engine&, const std::string& screen) {
    GuiManager& gui = *GuiManager::Instance();
    log::Info("show: {}", screen);
    // "settings" also counts as menu and "toast" as win, so the screen underneath is put up with
    // them.
    const bool settings = screen == "settings", menu = screen == "menu" || settings,
               win = screen == "win" || screen == "toast", lose = screen == "lose";
    if (menu) {
        gui.ShowScreen<MainMenuScreen>();
    } else {
        gui.HideScreen<MainMenuScreen>();
        gui.ShowScreen<GameplayScreen>();
    }
    if (settings) gui.ShowScreen<SettingsPanel>(); else gui.HideScreen<SettingsPanel>();
    if (win) gui.ShowScreen<WinPopup>(); else gui.HideScreen<WinPopup>();
    if (lose) gui.ShowScreen<LosePopup>(); else gui.HideScreen<LosePopup>();
    if (screen == "hud") {
        auto* hud = static_cast<GameplayScreen*>(gui.GetScreen<GameplayScreen>());
        if (hud) {
            hud->SetCountdown(0);  // "START!"
            hud->ShowTornadoAlert();
        }
    }
    // The rewarded video's "watch to the end", which comes up over the win popup.
    if (screen == "toast")
        ToastMessage::ShowCustom(
            std::string(QvTools::QvLocalizationManager::Instance()->GetLocalText("ad_skipped")));
}

}  // namespace ps::app
