/*
 * Fills the type registry by running one registration function per module, one after another on
 * the calling thread. It holds no list of types itself: each module's function names its own, as
 * the localization one does with TypeRegistry::Global(). Nothing is returned and no call here
 * guards against a second run.
 */
#include "game/RegisterGameTypes.h"

#include "ads/RegisterAdsTypes.h"
#include "ai/RegisterAiTypes.h"
#include "arena/RegisterArenaTypes.h"
#include "camera/RegisterCameraTypes.h"
#include "fighters/RegisterFighterTypes.h"
#include "localization/RegisterLocalizationTypes.h"
#include "markers/RegisterMarkerTypes.h"
#include "persistence/RegisterPersistenceTypes.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/input/InputTypes.h"
#include "platform/navigation/NavigationTypes.h"
#include "platform/particles/ParticleTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "round/RegisterRoundTypes.h"
#include "screens/RegisterScreenTypes.h"
#include "ui/RegisterGameUiTypes.h"

namespace ps {

void RegisterGameTypes() {
    // Engine components first, then the game's own.
    RegisterAnimationTypes();
    RegisterParticleTypes();
    RegisterAudioTypes();
    RegisterPhysicsTypes();
    RegisterNavigationTypes();
    RegisterRenderTypes();
    RegisterInputTypes();
    RegisterUiTypes();
    // The game's own modules start here; a new one needs its header included above and its call
    // added to this list.
    RegisterArenaTypes();
    RegisterFighterTypes();
    RegisterAiTypes();
    RegisterRoundTypes();
    RegisterCameraTypes();
    RegisterGameUiTypes();
    RegisterMarkerTypes();
    RegisterScreenTypes();
    RegisterLocalizationTypes();
    RegisterPersistenceTypes();
    RegisterAdsTypes();
}

}  // namespace ps
