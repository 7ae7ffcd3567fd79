// The fighter's smaller companions: sounds, the plain weapon's slow-motion key, configs.
#include <gtest/gtest.h>

#include "fighters/CharacterConfig.h"
#include "fighters/CharacterSounds.h"
#include "fighters/FighterTestSupport.h"
#include "platform/assets/AssetCache.h"
#include "platform/audio/SoundSystem.h"
#include "platform/input/Input.h"

using namespace ps;
using namespace ps::test;

namespace {

TEST(CharacterSounds, TornadoLoopStartsOnceAndStopsOnce) {
    FighterWorld fw;
    auto& sounds = fw.world.Add<CharacterSounds>("Fighter");
    // Asks for the loop on ten frames running, as a caller that repeats its state every frame
    // would. The stored id has to keep later calls from starting another sound, so the active
    // count below is 1 and not 10.
    for (int i = 0; i < 10; ++i) {
        sounds.Tornado(true);
        fw.world.Step();
    }
    // Read before the stop, because Tornado(false) puts the field back to -1, the value that means
    // no loop is playing.
    const std::int32_t id = sounds._tornadoId;
    ASSERT_NE(id, -1);
    EXPECT_EQ(SoundOf(fw.world.engine()).ActiveCount(), 1);
    auto info = SoundOf(fw.world.engine()).Find(id);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->loop);
    EXPECT_EQ(info->maxDistance, 40.0f);
    sounds.Tornado(false);
    EXPECT_EQ(sounds._tornadoId, -1);
    sounds.Tornado(false);  // nothing playing: the id stays as it is
    EXPECT_EQ(sounds._tornadoId, -1);
}

// The flip happens on each frame the key is down, not once per press: the scale goes 1, 0, 1 over
// two held frames. The second flip also shows that the weapon still updates while the time scale
// is 0.
TEST(CharacterWeapon, HoldingSpaceFlipsTheTimeScaleEveryFrame) {
    FighterWorld fw;
    fw.world.Add<CharacterWeapon>("Weapon");
    fw.world.Step();
    Input::SetKey(KeyCode::Space, true);
    fw.world.Step();
    EXPECT_EQ(fw.world.engine().time().timeScale(), 0.0f);
    fw.world.Step();
    EXPECT_EQ(fw.world.engine().time().timeScale(), 1.0f);
    Input::SetKey(KeyCode::Space, false);
    // Three frames, an odd number: if flipping went on after the release, the scale would end at 0
    // instead of 1.
    fw.world.Step(3);
    EXPECT_EQ(fw.world.engine().time().timeScale(), 1.0f);
}

TEST(CharacterConfig, ShippedConfigsLoadAndBadValuesAreRefused) {
    FighterWorld fw;
    auto& cache = AssetCache::Of(fw.world.engine());
    auto player = cache.Load<CharacterConfig>("configs/PlayerConfig.json");
    ASSERT_TRUE(player) << player.error();
    // The cache hands back the base type, so the cast checks that the concrete class was built.
    EXPECT_NE(dynamic_cast<const PlayerConfig*>(player->get()), nullptr);
    EXPECT_EQ((*player)->RotateSpeed(), 720.0f);
    EXPECT_TRUE(cache.Load<CharacterConfig>("configs/AiConfig.json"));

    fw.world.assets().Write("configs/Bad.json", R"({"type": "AiConfig", "_moveSpeed": -1, "_rotateSpeed": 1,
        "_scorePerEnemy": 1, "_ultimatePerEnemy": 1, "_ultimateDuration": 1, "_animSpeedMultiplier": 1})");
    auto bad = cache.Load<CharacterConfig>("configs/Bad.json");
    // Must stop the test here if the load succeeds, since the next check reads the error.
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("configs/Bad.json: _moveSpeed: must be a number from 0 to 10000"),
              std::string::npos)
        << bad.error();
    EXPECT_FALSE(cache.Load<CharacterConfig>("../outside.json"));
}

// Values finite as doubles can overflow a float (1e39) and reach the physics as infinity.
TEST(CharacterConfig, EveryValueHasAnUpperLimitAndTheTypeMustBeAName) {
    // A complete config that each case below copies and spoils in one key, so a refusal can only
    // come from that key. It has to load unchanged first, or the refusals would prove nothing.
    const Json valid = Json::parse(R"({"type": "PlayerConfig", "_moveSpeed": 7, "_rotateSpeed": 720,
        "_scorePerEnemy": 5, "_ultimatePerEnemy": 12, "_ultimateDuration": 5,
        "_animSpeedMultiplier": 1, "_maxVelocityChange": 10})");
    ASSERT_TRUE(CharacterConfig::Load(valid, "configs/P.json"));
    // Some values sit just past their limit, such as 3601 against 3600 and 101 against 100. The
    // expected text is searched for as a substring, so it may leave out the path or the value
    // found.
    const struct {
        const char* key;
        Json value;
        const char* expected;
    } cases[] = {
        {"_moveSpeed", 1e39,
         "configs/P.json: _moveSpeed: must be a number from 0 to 10000, found 1e+39"},
        {"_maxVelocityChange", 1e39, "_maxVelocityChange: must be a number from 0 to 10000"},
        {"_rotateSpeed", 1e6, "_rotateSpeed: must be a number from 0 to 100000"},
        {"_scorePerEnemy", 1e7, "_scorePerEnemy: must be a number from 0 to 1000000"},
        {"_ultimateDuration", 3601, "_ultimateDuration: must be a number from 0 to 3600"},
        {"_animSpeedMultiplier", 101, "_animSpeedMultiplier: must be a number from 0 to 100"},
        {"type", 5, "configs/P.json: type: expected \"PlayerConfig\" or \"AiConfig\""},
    };
    for (const auto& c : cases) {
        Json json = valid;
        json[c.key] = c.value;
        const auto config = CharacterConfig::Load(json, "configs/P.json");
        ASSERT_FALSE(config) << c.key;
        EXPECT_NE(config.error().find(c.expected), std::string::npos) << config.error();
    }
}

}  // namespace
