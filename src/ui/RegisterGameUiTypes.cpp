/*
 * Ties five component classes to the names scene data uses in a component's "type" entry, such as
 * "CustomToast".
 */
#include "ui/RegisterGameUiTypes.h"

#include "ui/ClickController.h"
#include "ui/CustomToast.h"
#include "ui/GuiManager.h"
#include "ui/GuiScreen.h"
#include "ui/ToastMessage.h"

namespace ps {

void RegisterGameUiTypes() {
    auto& types = TypeRegistry::Global();
    // These strings must stay as scenes spell them, even if a class is renamed.
    types.Register<GuiScreen>("GuiScreen");
    types.Register<GuiManager>("GuiManager");
    types.Register<ClickController>("ClickController");
    types.Register<CustomToast>("CustomToast");
    types.Register<ToastMessage>("ToastMessage");
}

}  // namespace ps
