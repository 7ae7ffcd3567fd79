/*
 * Registers AnimatorComponent in the global type registry under the name "Animator".
 */
#include "platform/animation/AnimationTypes.h"

#include "platform/animation/AnimatorComponent.h"

namespace ps {

void RegisterAnimationTypes() { TypeRegistry::Global().Register<AnimatorComponent>("Animator"); }

}  // namespace ps
