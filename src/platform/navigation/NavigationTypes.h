// Registers the navigation components (NavMeshSurface, NavMeshAgent) and their fields with the
// global type registry. Called once at start-up (and by tests) on the main thread; registering
// twice is harmless.
#pragma once

namespace ps {

void RegisterNavigationTypes();

}  // namespace ps
