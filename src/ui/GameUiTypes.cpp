#include "ui/GameUiTypes.h"

#include "ui/NavigationManager.h"

namespace ps {

void RegisterGameUiTypes() { TypeRegistry::Global().Register<NavigationManager>("NavigationManager"); }

}  // namespace ps
