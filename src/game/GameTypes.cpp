/*
 * Fills the type registry for the whole program by calling one registration function per package,
 * platform packages before the game's own, and keeps no state itself.
 */
#include "game/GameTypes.h"

#include "ads/AdsTypes.h"
#include "ai/AiTypes.h"
#include "arena/ArenaTypes.h"
#include "camera/CameraTypes.h"
#include "fighters/FighterTypes.h"
#include "localization/LocalizationTypes.h"
#include "persistence/PersistenceTypes.h"
#include "platform/animation/AnimationTypes.h"
#include "platform/audio/AudioTypes.h"
#include "platform/input/InputTypes.h"
#include "platform/navigation/NavigationTypes.h"
#include "platform/particles/ParticleTypes.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "round/RoundTypes.h"
#include "ui/GameUiTypes.h"

namespace ps {

// A package lists its own component types inside its function, as RegisterLocalizationTypes does,
// so a new type in an existing package needs no change here, while a new package needs its header
// and a call.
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
    RegisterArenaTypes();
    RegisterFighterTypes();
    RegisterAiTypes();
    RegisterRoundTypes();
    RegisterCameraTypes();
    RegisterGameUiTypes();
    RegisterLocalizationTypes();
    RegisterPersistenceTypes();
    RegisterAdsTypes();
}

}  // namespace ps
