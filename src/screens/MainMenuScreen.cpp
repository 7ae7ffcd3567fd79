/*
 * Fills the title screen's labels and wires its two buttons. The coin label is written once at
 * onBegin and then again through OnMoneyChange, for which the screen registers with StaticData
 * until it is destroyed. The button handlers capture nothing and look up the managers at click
 * time.
 */
#include "screens/MainMenuScreen.h"

#include "contracts/IRoundController.h"
#include "localization/GameText.h"
#include "localization/QvLocalizationManager.h"
#include "persistence/StaticData.h"
#include "screens/GameplayScreen.h"
#include "screens/SettingsPanel.h"
#include "ui/FormatFloat.h"
#include "ui/GuiManager.h"

namespace ps {

void MainMenuScreen::Reflect(TypeBuilder<MainMenuScreen>& t) {
    ReflectAs(t);
    t.Field("_level", &MainMenuScreen::_level);
    t.Field("_money", &MainMenuScreen::_money);
    t.Field("_playButton", &MainMenuScreen::_playButton);
    t.Field("_settingsButton", &MainMenuScreen::_settingsButton);
}

void MainMenuScreen::onBegin() {
    // Written directly, so the label is right before the first change is reported.
    OnMoneyChange(StaticData::Money());
    if (Label* level = _level.get())
        level->text = FormatFloat(StaticData::CurrentFakeLevel()) + " " +
                      QvTools::QvLocalizationManager::Instance()->GetLocalText(QvTools::GameText::LEVEL);
    if (Button* play = _playButton.get())
        play->OnClick.Subscribe([] {
            if (GuiManager* gui = GuiManager::Instance()) {
                gui->ShowScreen<GameplayScreen>();
                gui->HideScreen<MainMenuScreen>();
            }
            // Comes after the screen switch, so the HUD has been activated by the time the round
            // starts.
            if (IRoundController* round = IRoundController::Instance()) round->StartGame();
        });
    if (Button* settings = _settingsButton.get())
        settings->OnClick.Subscribe([] {
            if (GuiManager* gui = GuiManager::Instance()) gui->ShowScreen<SettingsPanel>();
        });
    StaticData::AddChangeMoneyListener(this);
}

void MainMenuScreen::OnMoneyChange(float newValue) {
    if (Label* money = _money.get()) money->text = FormatFloat(newValue);
}

void MainMenuScreen::onDestroyed() {
    // Pairs with the registration in onBegin, which handed over a plain `this`.
    StaticData::RemoveChangeMoneyListener(this);
    // The base step stops this screen's running fades, so the override has to call it.
    GuiScreen::onDestroyed();
}

}  // namespace ps
