/*
 * Resets the shared manager pointer, through a callback registered with StaticState and when the
 * manager it points to is destroyed.
 */
#include "ui/GuiManager.h"

#include "platform/core/StaticState.h"

namespace ps {

struct GuiManagerReset {
    static void Reset() { GuiManager::_instance = nullptr; }
};

namespace {
const bool registered = StaticState::Register([] { GuiManagerReset::Reset(); });
}  // namespace

void GuiManager::onDestroyed() {
    // If another manager has published itself since, its pointer stays.
    if (_instance == this) _instance = nullptr;
}

}  // namespace ps
