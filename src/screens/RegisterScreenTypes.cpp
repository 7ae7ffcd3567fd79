/*
 * Enters the screen components, the settings panel and the UI scaler included, in the global type
 * registry.
 */
#include "screens/RegisterScreenTypes.h"

#include "screens/GameplayScreen.h"
#include "screens/LosePopup.h"
#include "screens/MainMenuScreen.h"
#include "screens/ScoreboardItem.h"
#include "screens/SettingsPanel.h"
#include "screens/UiScale.h"
#include "screens/WinPopup.h"

namespace ps {

void RegisterScreenTypes() {
    auto& types = TypeRegistry::Global();
    // Each name is a string of its own, so renaming a class in C++ does not change the registered
    // name.
    types.Register<ScoreboardItem>("ScoreboardItem");
    types.Register<GameplayScreen>("GameplayScreen");
    types.Register<MainMenuScreen>("MainMenuScreen");
    types.Register<WinPopup>("WinPopup");
    types.Register<LosePopup>("LosePopup");
    types.Register<SettingsPanel>("SettingsPanel");
    types.Register<UiScale>("UiScale");
}

}  // namespace ps
