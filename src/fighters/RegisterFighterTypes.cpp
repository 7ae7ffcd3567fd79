/*
 * Enters the fighters' component types in the global type registry, each under a string equal to
 * its class name, and one animation behaviour in a registry of its own. Scene data asks for types
 * by these strings, so renaming a class must not change its string unless the data changes too.
 */
#include "fighters/RegisterFighterTypes.h"

#include "fighters/AttackAnimBehaviour.h"
#include "fighters/Character.h"
#include "fighters/InputsManager.h"
#include "fighters/MeleeWeapon.h"
#include "fighters/Player.h"
#include "fighters/PlayerAnim.h"
#include "fighters/PlayerInputs.h"
#include "fighters/PlayerMove.h"
#include "fighters/SimpleJoystick.h"
#include "fighters/UltimateMeleeAttack.h"

namespace ps {

void RegisterFighterTypes() {
    // Bound by reference, so the registrations land in the shared registry and not in a copy.
    auto& types = TypeRegistry::Global();
    types.Register<Character>("Character");
    types.Register<CharacterAnim>("CharacterAnim");
    types.Register<PlayerAnim>("PlayerAnim");
    types.Register<CharacterSounds>("CharacterSounds");
    types.Register<CharacterWeapon>("CharacterWeapon");
    types.Register<MeleeWeapon>("MeleeWeapon");
    types.Register<WeaponAnimationTrigger>("WeaponAnimationTrigger");
    types.Register<ComboController>("ComboController");
    types.Register<UltimateAttack>("UltimateAttack");
    types.Register<UltimateMeleeAttack>("UltimateMeleeAttack");
    // The spelling is part of the registered name and must stay as it is.
    types.Register<UnltimateIndicator>("UnltimateIndicator");
    types.Register<SimpleJoystick>("SimpleJoystick");
    types.Register<Player>("Player");
    types.Register<PlayerInputs>("PlayerInputs");
    types.Register<PlayerMove>("PlayerMove");
    types.Register<InputsManager>("InputsManager");
    AnimStateBehaviours::Register<AttackAnimBehaviour>("AttackAnimBehaviour");
}

}  // namespace ps
