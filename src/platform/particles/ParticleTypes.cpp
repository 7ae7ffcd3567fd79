/*
 * Makes the particle component known to the type registry by name.
 */
#include "platform/particles/ParticleTypes.h"

#include "platform/particles/ParticleSystem.h"

namespace ps {

void RegisterParticleTypes() { TypeRegistry::Global().Register<ParticleSystem>("ParticleSystem"); }

}  // namespace ps
