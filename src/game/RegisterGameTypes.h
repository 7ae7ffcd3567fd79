// Registers every component type of the game; the program and the tests call it once at start.
#pragma once

namespace ps {
void RegisterGameTypes();
}
