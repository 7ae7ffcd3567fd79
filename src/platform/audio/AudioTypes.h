// Registers the audio component types ("AudioListener") with the type registry. Called once at
// start-up from the game's RegisterGameTypes (main thread).
#pragma once

namespace ps {

void RegisterAudioTypes();

}  // namespace ps
