/*
 * Looks the HUD up anew on each call, caching no pointer.
 */
#include "ui/IHud.h"

#include "ui/GuiManager.h"

namespace ps {

IHud* FindHud() {
    GuiManager* gui = GuiManager::Instance();
    return gui ? gui->FindOnScreens<IHud>() : nullptr;
}

}  // namespace ps
