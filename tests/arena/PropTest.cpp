/*
 * Breaks props and checks what follows: hidden meshes, a dead collider, loot, effect, sound, a
 * withdrawn marker and, for barrels, a blast. Results are mostly read straight after GetDamage
 * with no frame stepped, so they have to happen inside that call; the switch-off three seconds
 * later is what needs stepped time. Coins and effects come out of ObjectPooler::SharedInstance, so
 * each scene sets up a pool before anything breaks. One test lets a fighter's weapon deliver the
 * hit through physics instead of calling GetDamage itself.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ArenaTestSupport.h"
#include "arena/Barrel.h"
#include "arena/LootContainer.h"
#include "fighters/FighterTestSupport.h"
#include "fighters/MeleeWeapon.h"
#include "markers/NavigationManager.h"
#include "platform/audio/SoundFollower.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Collider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/OffscreenIndicator.h"

namespace ps {
namespace {

using test::ArenaWorld;
using test::Dummy;

// Looks for this very marker by pointer in the navigation manager's target list. Call it after
// loading a scene that has a manager, as LoadObjects provides.
bool Listed(OffscreenIndicator* marker) {
    const auto& targets = NavigationManager::Instance()->_targets;
    return std::find(targets.begin(), targets.end(), marker) != targets.end();
}

TEST(PropTest, TwoHitsInOneFrameBreakItOnceAndItSwitchesOffThreeSecondsLater) {
    ArenaWorld arena;
    arena.LoadObjects(ArenaWorld::PropObject("Crate", "[2, 0, 3]"));
    Prop& prop = arena.PropNamed("Crate");
    ASSERT_NE(prop.target(), nullptr);
    EXPECT_TRUE(Listed(prop.target()));
    int destroyed = 0;
    prop.OnDestroy.Subscribe([&] { ++destroyed; });

    // No frame is stepped between the two hits, so the prop has to remember its death at once.
    // Were that put off to the next frame, the second hit would double the event, coins, effect
    // and sound counted below.
    prop.GetDamage();
    prop.GetDamage();

    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(prop.IsDead());
    SceneObject& crate = prop.object();
    // The Prop entry names just the "Mesh" renderer, so the nested "Mesh/Part" shows that
    // renderers below the main one are hidden too.
    for (MeshRenderer* mesh : {crate.FindChild("Mesh")->GetComponent<MeshRenderer>(),
                               crate.FindChild("Mesh/Part")->GetComponent<MeshRenderer>()})
        EXPECT_FALSE(mesh->enabled());
    EXPECT_FALSE(crate.GetComponent<Collider>()->enabled());
    // Loot: three coins from the shared pool, one unit above the prop, each in flight.
    const auto coins = arena.ActiveCoins();
    ASSERT_EQ(coins.size(), 3u);
    for (DropableCoin* coin : coins) {
        EXPECT_TRUE(coin->_go);
        EXPECT_EQ(coin->_startPos, Vec3(2, 1, 3));
        EXPECT_TRUE(coin->GetComponent<Poolable>());
    }
    // One break effect from the pool, at the prop plus (0, 1, 0).
    SceneObject* effects = arena.pool().object().FindChild("Fx");
    ASSERT_NE(effects, nullptr);
    ASSERT_EQ(effects->children().size(), 1u);
    EXPECT_TRUE(effects->children()[0]->activeSelf());
    EXPECT_EQ(effects->children()[0]->position(), Vec3(2, 1, 3));
    // One break sound, at the prop and following it, audible to 40 units.
    const auto sounds = arena.Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].clip, "break");
    EXPECT_FALSE(sounds[0].loop);
    EXPECT_EQ(sounds[0].volume, 1.0f);
    ASSERT_TRUE(sounds[0].position);
    // The sound sits at the prop's own position, height 0, unlike the coins and the effect, which
    // start one unit higher.
    EXPECT_EQ(*sounds[0].position, Vec3(2, 0, 3));
    EXPECT_EQ(sounds[0].maxDistance, 40.0f);
    EXPECT_EQ(SoundFollower::Of(arena.world.engine()).Target(sounds[0].id), &crate);
    // The marker is withdrawn.
    EXPECT_FALSE(prop.target()->enabled());
    EXPECT_FALSE(Listed(prop.target()));

    // The two waits bracket the delay: still active at 2.9 seconds, off by 3.1. The crate is
    // deactivated and not destroyed, so the reference taken earlier can still be read.
    arena.world.StepSeconds(2.9);
    EXPECT_TRUE(crate.activeSelf());
    arena.world.StepSeconds(0.2);
    EXPECT_FALSE(crate.activeSelf());
    EXPECT_EQ(destroyed, 1);
}

TEST(PropTest, MarkerIsRegisteredForNavigationTargetsOnlyAndAlwaysSwitchedOffOnBreaking) {
    for (const bool navigationTarget : {true, false}) {
        SCOPED_TRACE(navigationTarget);
        ArenaWorld arena;
        // The extra field is spliced into the Prop entry's JSON as it stands, so it has to bring
        // its own leading comma.
        arena.LoadObjects(ArenaWorld::PropObject(
            "Vase", "[0, 0, 0]", 1,
            std::string(R"(, "_isNavigationTarget": )") + (navigationTarget ? "true" : "false")));
        Prop& prop = arena.PropNamed("Vase");
        OffscreenIndicator* marker = prop.target();
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker, prop.object().GetComponent<OffscreenIndicator>());
        EXPECT_EQ(Listed(marker), navigationTarget);
        if (!navigationTarget) { EXPECT_FALSE(marker->enabled()); }  // nobody lights an unlisted one

        prop.GetDamage();
        EXPECT_FALSE(marker->enabled());
        EXPECT_FALSE(Listed(marker));
        // A few more frames show that nothing lights the marker again once the prop is broken.
        arena.world.Step(3);
        EXPECT_FALSE(marker->enabled());
    }
}

TEST(PropTest, BarrelStrikesReceiversOnThePlayerLayerWithinTwoUnitsAndPlaysTwoSounds) {
    ArenaWorld arena;
    // Builds a Dummy with a sphere of radius 0.3. The radius matters for the distances below: the
    // far player's nearest point is 2.6 - 0.3 = 2.3 units away, outside the two-unit blast even
    // when measured to its surface.
    auto receiver = [](const std::string& name, const std::string& layer, const std::string& at) {
        return R"({"name": ")" + name + R"(", "layer": ")" + layer + R"(", "position": )" + at +
               R"(, "components": [{"type": "Dummy"}, {"type": "SphereCollider", "radius": 0.3}]})";
    };
    // The enemy at 1 unit and the crate at 1.2 are both within reach, so it is their layer, not
    // their distance, that spares them.
    arena.LoadObjects(
        ArenaWorld::PropObject("Barrel", "[0, 0, 0]", 0, "",
                               R"(, {"type": "Barrel", "_destroySound": "explosion"})") +
        "," + receiver("Player Near", "Player", "[1.5, 0, 0]") + "," +
        receiver("Player Far", "Player", "[0, 0, 2.6]") + "," +
        receiver("Fighter Near", "Enemy", "[-1, 0, 0]") + "," +
        ArenaWorld::PropObject("Crate", "[0, 0, -1.2]", 0));
    auto strikes = [&](const std::string& name) {
        return arena.world.engine().FindObject(name)->GetComponent<Dummy>()->strikes;
    };

    arena.PropNamed("Barrel").GetDamage();

    EXPECT_EQ(strikes("Player Near"), 1);
    EXPECT_EQ(strikes("Player Far"), 0);
    EXPECT_EQ(strikes("Fighter Near"), 0);
    EXPECT_FALSE(arena.PropNamed("Crate").IsDead());
    // The explosion, unpositioned, raised from OnDestroy; then the prop's own break sound.
    const auto sounds = arena.Sounds();
    // Sounds() lists by rising id, and ids are handed out in order, so index 0 is the sound that
    // started first. This pins the explosion before the break sound.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].clip, "explosion");
    EXPECT_FALSE(sounds[0].position);
    EXPECT_EQ(sounds[0].volume, 1.0f);
    EXPECT_EQ(sounds[1].clip, "break");
    EXPECT_TRUE(sounds[1].position);

    arena.PropNamed("Barrel").GetDamage();
    EXPECT_EQ(strikes("Player Near"), 1);
    EXPECT_EQ(arena.Sounds().size(), 2u);
}

TEST(PropTest, LootComesFromTheSharedPoolAndNothingDropsForNoCoins) {
    // A negative amount counts as zero, hence the max(amount, 0) in the expected number of coins.
    for (const int amount : {-1, 0, 2}) {
        SCOPED_TRACE(amount);
        ArenaWorld arena;
        // Written out instead of using LoadObjects, whose pool starts empty: here three coins must
        // be filed beforehand to show that loot reuses them.
        arena.world.LoadScene("Arena", R"({"objects": [
          {"name": "Pool", "components": [{"type": "ObjectPooler",
             "itemsToPool": [{"objectToPool": {"prefab": "TestCoin"}, "amountToPool": 3}]}]},
          )" + ArenaWorld::PropObject("Crate", "[0, 0, 0]", amount) +
                                           "]}");
        SceneObject* coins = arena.pool().object().FindChild("TestCoin");
        ASSERT_NE(coins, nullptr);
        // The pool hands out the copy filed last, so the group's last child must be among the
        // coins dropped. With an amount of 2, one of the three stays free.
        const SceneObject* lastFiled = coins->children().back();

        arena.PropNamed("Crate").GetDamage();
        EXPECT_EQ(arena.ActiveCoins().size(), static_cast<std::size_t>(std::max(amount, 0)));
        EXPECT_EQ(coins->children().size(), 3u);  // handed out, never made anew
        if (amount > 0) { EXPECT_TRUE(lastFiled->activeSelf()); }
    }
}

TEST(PropTest, AnAbsurdCoinAmountIsRefusedAtLoad) {
    ArenaWorld arena;
    arena.world.assets().Write(
        "scenes/Bad.json",
        R"({"objects": [)" + ArenaWorld::PropObject("Crate", "[0, 0, 0]", 5000) + "]}");
    arena.world.engine().LoadScene("Bad");
    arena.world.Step();
    ASSERT_TRUE(arena.world.engine().fatalError());
    // The path's components[1] is the LootContainer, second after Prop in the list PropObject
    // writes. Reordering that list changes the expected message.
    EXPECT_NE(arena.world.engine().fatalError()->find(
                  "scenes/Bad.json: objects[0].components[1]._amount: must be at most 100"),
              std::string::npos)
        << *arena.world.engine().fatalError();
}

// The game's own prop prefabs break with their loot, a playing effect and a known sound.
TEST(PropTest, ShippedPropsBreakWithLootEffectAndSound) {
    // The expected numbers mirror the shipped prefabs and must change along with them. A sound
    // count of 2 also serves as the mark of a barrel in the checks below.
    struct Case {
        const char* prefab;
        int coins;
        std::size_t sounds;  // a barrel's explosion comes on top of the break sound
    };
    for (const Case& c :
         {Case{"Crate", 2, 1}, Case{"Vase", 1, 1}, Case{"Crystal", 3, 1}, Case{"Barrel", 1, 2}}) {
        SCOPED_TRACE(c.prefab);
        ArenaWorld arena(true);
        arena.LoadObjects(std::string(R"({"prefab": ")") + c.prefab +
                          R"(", "position": [1, 0, 1]})");
        Prop& prop = *arena.world.engine().FindFirst<Prop>();
        EXPECT_EQ(prop.object().layer(), *Layers::NameToLayer("Prop"));
        EXPECT_EQ(prop.object().GetComponent<Barrel>() != nullptr, c.sounds == 2);
        EXPECT_EQ(Listed(prop.target()), c.sounds == 1);  // barrels are no navigation targets

        prop.GetDamage();
        EXPECT_EQ(arena.ActiveCoins().size(), static_cast<std::size_t>(c.coins));
        const auto sounds = arena.Sounds();
        EXPECT_EQ(sounds.size(), c.sounds);
        for (const SoundInfo& s : sounds) EXPECT_NE(s.id, kNoSound);
        std::vector<ParticleSystem*> playing;
        // Idle particle systems are left out, so the count covers just those running right after
        // the break.
        for (ParticleSystem* p : arena.world.engine().FindAll<ParticleSystem>())
            if (p->IsPlaying()) playing.push_back(p);
        EXPECT_GE(playing.size(), 2u);  // pieces and dust (or smoke) of the break effect
        for (ParticleSystem* p : playing) EXPECT_TRUE(p->IsValid());
    }
}

// A fighter's weapon volume reaching a shipped crate breaks it through the real trigger path.
TEST(PropTest, AFightersWeaponBreaksAShippedCrateItReaches) {
    test::FighterWorld fw;
    Engine& engine = fw.world.engine();
    // Makes the fixed step as long as a frame, so the single Step after the crate moves has a
    // physics step in which to notice the overlap.
    engine.time().SetFixedDeltaTime(1.0f / 60.0f);
    // This world is not built by ArenaWorld, so the pool that supplies the loot and the effect is
    // added by hand.
    fw.world.Create("Pool").AddComponent<ObjectPooler>();
    auto* fighter = engine.Instantiate(**engine.prefabs().Load("TestFighter"))
                        .GetComponent<test::TestFighter>();
    SceneObject& crate = engine.Instantiate(**engine.prefabs().Load("Crate"));
    // Parked far away while the fighter starts up, so that the later move makes the crate enter
    // the weapon volume.
    crate.SetPosition({20, 0, 0});
    fw.world.Step(2);
    fighter->OnRoundStart();
    Prop& prop = *crate.GetComponent<Prop>();
    int struck = 0;
    // The weapon reports a broken prop through the same event as a dead enemy.
    fighter->GetComponent<MeleeWeapon>()->OnEnemyDeath.Subscribe([&] { ++struck; });

    crate.SetPosition({0, 0, 1.2f});  // in front of the fighter, inside its weapon volume
    fw.world.Step();
    EXPECT_TRUE(prop.IsDead());
    EXPECT_EQ(struck, 1);
    EXPECT_EQ(engine.FindAll<DropableCoin>().size(), 2u);
    fw.world.Step(10);
    EXPECT_EQ(struck, 1);  // its collider is off: nothing enters again
}

TEST(PropTest, ABarrelsBlastRingShowsUntilItBreaksAndNeverWhileSwitchedOff) {
    ArenaWorld arena;
    arena.LoadObjects(ArenaWorld::PropObject("Barrel", "[0, 0, 0]", 0, "",
                                             R"(, {"type": "Barrel", "_destroySound": "explosion"})"));
    Barrel& barrel = *arena.world.engine().FindObject("Barrel")->GetComponent<Barrel>();
    EXPECT_TRUE(barrel.ShowsBlastRing());
    // Switching the barrel off and on again brings the ring back, so hiding it this way is not
    // final, unlike breaking.
    barrel.object().SetActive(false);
    EXPECT_FALSE(barrel.ShowsBlastRing());
    barrel.object().SetActive(true);
    EXPECT_TRUE(barrel.ShowsBlastRing());

    arena.PropNamed("Barrel").GetDamage();
    EXPECT_FALSE(barrel.ShowsBlastRing());  // gone with the blast, before the prop switches off
    // Runs past the three-second switch-off, so the ring is checked both while the broken barrel
    // is still active and after it is off.
    arena.world.StepSeconds(3.5);
    EXPECT_FALSE(barrel.ShowsBlastRing());

    // A barrel with no prop to follow has nothing to warn of.
    SceneObject& loose = arena.world.Create("Loose");
    Barrel& orphan = loose.AddComponent<Barrel>();
    arena.world.Step();
    EXPECT_FALSE(orphan.ShowsBlastRing());
}

}  // namespace
}  // namespace ps
