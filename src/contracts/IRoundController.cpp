/*
 * Defines the live-controller pointer and registers its reset during static initialisation.
 */
#include "contracts/IRoundController.h"

#include "platform/core/StaticState.h"

namespace ps {

IRoundController* IRoundController::_instance = nullptr;

namespace {
// Derives from the interface only to reach the protected _instance.
struct RoundControllerReset : IRoundController {
    static void Reset() { _instance = nullptr; }
};
const bool registered = StaticState::Register([] { RoundControllerReset::Reset(); });
}  // namespace

}  // namespace ps
