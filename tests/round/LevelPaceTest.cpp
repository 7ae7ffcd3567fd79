// A level's pace: switched on after the computer fighters have begun (as the round controller
// does), it sets their walking speed to the configured speed times its factor, on the mover and
// its navigation agent; fighters switched off are left alone, and factors outside the limits
// fail the load.
#include <gtest/gtest.h>

#include "ai/AiTestSupport.h"
#include "round/LevelPace.h"

namespace ps {
namespace {

class LevelPaceTest : public testing::Test {
protected:
    test::AiWorld arena;
};

TEST_F(LevelPaceTest, ALevelSwitchedOnAfterTheFightersScalesTheirConfiguredSpeed) {
    arena.Load(test::AiWorld::Fighter("Walker", 2, 0) + "," +
               test::AiWorld::Fighter("Benched", -2, 0, R"(, "active": false)") + R"(,
        {"name": "Level", "active": false, "components": [
          {"type": "LevelPace", "_fighterSpeedFactor": 0.5}]})");
    arena.world.Step();  // the fighters begin and apply their configured speed
    Ai& walker = arena.ai("Walker");
    const float configured = walker._config->MoveSpeed();
    ASSERT_EQ(walker._characterMove->moveSpeed(), configured);

    arena.Find("Level").SetActive(true);
    arena.world.Step();
    EXPECT_FLOAT_EQ(walker._characterMove->moveSpeed(), configured * 0.5f);
    EXPECT_FLOAT_EQ(arena.Find("Walker").GetComponent<NavMeshAgent>()->speed, configured * 0.5f);
    // Applying again starts from the configured speed, not from the scaled one.
    arena.Find("Level").GetComponent<LevelPace>()->Apply();
    EXPECT_FLOAT_EQ(walker._characterMove->moveSpeed(), configured * 0.5f);
    EXPECT_EQ(arena.Find("Benched").GetComponent<AiMove>()->moveSpeed(), 0.0f);
}

TEST_F(LevelPaceTest, FactorsOutsideTheLimitsFailTheLoad) {
    for (const char* factor : {"0", "0.05", "-1", "2.5", "1e9", "\"fast\""}) {
        SCOPED_TRACE(factor);
        arena.world.assets().Write(
            "scenes/Paced.json", std::string(R"({"objects": [{"components": [
              {"type": "LevelPace", "_fighterSpeedFactor": )") + factor + "}]}]}");
        EXPECT_NE(arena.world.engine().ValidateScene("Paced").find("_fighterSpeedFactor"),
                  std::string::npos);
    }
    for (const char* factor : {"0.1", "2"}) {
        SCOPED_TRACE(factor);
        arena.world.assets().Write(
            "scenes/Paced.json", std::string(R"({"objects": [{"components": [
              {"type": "LevelPace", "_fighterSpeedFactor": )") + factor + "}]}]}");
        EXPECT_EQ(arena.world.engine().ValidateScene("Paced"), "");
    }
}

}  // namespace
}  // namespace ps
