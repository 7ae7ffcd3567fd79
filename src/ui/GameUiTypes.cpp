/*
 * Enters eleven interface component types in the global type registry, each under a string equal
 * to its class name. GuiScreen is entered as a type of its own next to GameplayScreen,
 * MainMenuScreen and LosePopup, which derive from it and add its fields to their own entries
 * through ReflectAs.
 */
#include "ui/GameUiTypes.h"

#include "ui/ClickController.h"
#include "ui/CustomToast.h"
#include "ui/GameplayScreen.h"
#include "ui/GuiManager.h"
#include "ui/GuiScreen.h"
#include "ui/LosePopup.h"
#include "ui/MainMenuScreen.h"
#include "ui/NavigationManager.h"
#include "ui/ScoreboardItem.h"
#include "ui/ToastMessage.h"
#include "ui/WinPopup.h"

namespace ps {

void RegisterGameUiTypes() {
    auto& types = TypeRegistry::Global();
    types.Register<GuiScreen>("GuiScreen");
    types.Register<GuiManager>("GuiManager");
    types.Register<ClickController>("ClickController");
    types.Register<ScoreboardItem>("ScoreboardItem");
    types.Register<GameplayScreen>("GameplayScreen");
    types.Register<NavigationManager>("NavigationManager");
    types.Register<MainMenuScreen>("MainMenuScreen");
    types.Register<WinPopup>("WinPopup");
    types.Register<LosePopup>("LosePopup");
    types.Register<CustomToast>("CustomToast");
    types.Register<ToastMessage>("ToastMessage");
}

}  // namespace ps
