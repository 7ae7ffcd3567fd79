/*
 * Registers each screen component under a string name; scene data selects components by such a
 * "type" string, so changing one here breaks scenes that use it.
 */
#include "ui/UiScreenTypes.h"

#include "ui/ClickController.h"
#include "ui/GameplayScreen.h"
#include "ui/GuiManager.h"
#include "ui/GuiScreen.h"
#include "ui/ScoreboardItem.h"

namespace ps {

void RegisterUiScreenTypes() {
    auto& types = TypeRegistry::Global();
    types.Register<GuiScreen>("GuiScreen");
    types.Register<GuiManager>("GuiManager");
    types.Register<ClickController>("ClickController");
    types.Register<ScoreboardItem>("ScoreboardItem");
    types.Register<GameplayScreen>("GameplayScreen");
}

}  // namespace ps
