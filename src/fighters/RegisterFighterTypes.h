// Registers the fighters' component types and animation-state behaviours.
#pragma once

namespace ps {
void RegisterFighterTypes();
}
