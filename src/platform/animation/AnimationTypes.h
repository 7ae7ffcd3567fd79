// Registers the animation component types ("Animator") with the type registry. Called once at
// start-up from the game's RegisterGameTypes (main thread).
#pragma once

namespace ps {

void RegisterAnimationTypes();

}  // namespace ps
