/*
 * Enters the virtual axis component in the global type registry under its class name.
 */
#include "platform/input/InputTypes.h"

#include "platform/input/VirtualAxisSource.h"

namespace ps {

void RegisterInputTypes() { TypeRegistry::Global().Register<VirtualAxisSource>("VirtualAxisSource"); }

}  // namespace ps
