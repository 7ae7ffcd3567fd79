// Registers the particle component types ("ParticleSystem") with the type registry. Called once
// at start-up from the game's RegisterGameTypes (main thread).
#pragma once

namespace ps {

void RegisterParticleTypes();

}  // namespace ps
