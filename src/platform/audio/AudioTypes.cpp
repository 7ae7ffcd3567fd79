/*
 * Makes AudioListener known to the global registry under its string name.
 */
#include "platform/audio/AudioTypes.h"

#include "platform/audio/AudioListener.h"

namespace ps {

void RegisterAudioTypes() { TypeRegistry::Global().Register<AudioListener>("AudioListener"); }

}  // namespace ps
