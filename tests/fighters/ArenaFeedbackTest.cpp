// What a strike shows outside the game's state: a fighter's real strike on a real prop pops its
// score where the prop stood, in the fighter's colour, for about a second; a picked-up coin
// plays its sound once.
#include <gtest/gtest.h>

#include <algorithm>

#include "arena/ArenaTestSupport.h"
#include "fighters/ArenaFeedback.h"
#include "fighters/FighterTestSupport.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/PrefabLibrary.h"

using namespace ps;
using namespace ps::test;

namespace {

class ArenaFeedbackTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterFighterTestTypes();
        arena.world.assets().Write("prefabs/TestFighter.json", kTestFighterPrefab);
        arena.world.assets().Write("configs/TestFighterConfig.json", R"({"type": "AiConfig",
            "_moveSpeed": 6.5, "_rotateSpeed": 720, "_scorePerEnemy": 5, "_ultimatePerEnemy": 10,
            "_ultimateDuration": 5, "_animSpeedMultiplier": 1.0})");
        arena.LoadObjects(ArenaWorld::PropObject("Crate", "[20, 0, 0]", 1));
        engine().time().SetFixedDeltaTime(1.0f / 60.0f);
        auto prefab = engine().prefabs().Load("TestFighter");
        ASSERT_TRUE(prefab) << prefab.error();
        fighter = engine().Instantiate(**prefab).GetComponent<TestFighter>();
        // Dressed as the scene dresses a computer fighter: its colour on the torso.
        SceneObject& torso = arena.world.Create("Torso", fighter->object().FindChild("Model/body"));
        torso.AddComponent<MeshRenderer>().color = Color(0.2f, 0.4f, 0.8f, 1.0f);
        arena.world.Step(2);
        fighter->OnRoundStart();
    }
    Engine& engine() { return arena.world.engine(); }
    // One frame of the front end: the game's frame, then the feedback follows it.
    void Frame() {
        arena.world.Step();
        feedback.Track(engine());
    }

    ArenaWorld arena{true};
    TestFighter* fighter = nullptr;
    ArenaFeedback feedback;
};

TEST_F(ArenaFeedbackTest, AStrikeThatBreaksAPropPopsItsScoreThereInTheStrikersColour) {
    feedback.Track(engine());
    Prop& crate = arena.PropNamed("Crate");
    crate.object().SetPosition({0.3f, 0.0f, 1.0f});  // into the weapon's reach
    Frame();
    ASSERT_TRUE(crate.IsDead());
    ASSERT_EQ(feedback.popups().size(), 1u);
    const ArenaFeedback::Popup popup = feedback.popups()[0];
    EXPECT_EQ(popup.value, 5);  // the config's score per prop
    EXPECT_FLOAT_EQ(popup.at.x, 0.3f);
    EXPECT_FLOAT_EQ(popup.at.y, ArenaFeedback::kPopupHeight);
    EXPECT_FLOAT_EQ(popup.at.z, 1.0f);
    // The torso's blue, lifted toward white.
    EXPECT_NEAR(popup.color.b, 0.35f + 0.65f * 0.8f, 1e-5f);
    EXPECT_LT(popup.color.r, popup.color.b);
    EXPECT_EQ(feedback.TakePlayerStrikes(), 0);  // a computer fighter shakes no camera

    // Frames keep going: the popup ages only by Advance, in real time, and is gone after a second.
    Frame();
    EXPECT_EQ(feedback.popups().size(), 1u);
    feedback.Advance(ArenaFeedback::kPopupLife * 0.9f);
    ASSERT_EQ(feedback.popups().size(), 1u);
    feedback.Advance(ArenaFeedback::kPopupLife * 0.1f);
    EXPECT_TRUE(feedback.popups().empty());
}

TEST_F(ArenaFeedbackTest, APopupRisesAndFadesOrWithReducedMotionOnlyFades) {
    const ArenaFeedback::Popup popup{5, Vec3(1, 2, 3), Color(1.0f), 0.0f};
    auto at = [&](float age, bool reduced) {
        ArenaFeedback::Popup p = popup;
        p.age = age;
        return ArenaFeedback::LookOf(p, reduced);
    };
    EXPECT_FLOAT_EQ(at(0.0f, false).alpha, 1.0f);
    EXPECT_GT(at(0.0f, false).scale, 1.2f);  // it pops
    EXPECT_FLOAT_EQ(at(0.5f, false).scale, 1.0f);
    EXPECT_GT(at(0.5f, false).at.y, 2.5f);
    EXPECT_NEAR(at(ArenaFeedback::kPopupLife, false).at.y, 2.0f + ArenaFeedback::kPopupRise, 1e-5f);
    EXPECT_NEAR(at(ArenaFeedback::kPopupLife, false).alpha, 0.0f, 1e-5f);
    EXPECT_LT(at(0.8f, false).alpha, at(0.5f, false).alpha);
    for (const float age : {0.0f, 0.5f, 0.9f}) {
        const ArenaFeedback::Look still = at(age, true);
        EXPECT_EQ(still.at, popup.at);
        EXPECT_FLOAT_EQ(still.scale, 1.0f);
        EXPECT_FLOAT_EQ(still.alpha, at(age, false).alpha);
    }
}

TEST_F(ArenaFeedbackTest, APickedUpCoinPlaysThePickupSoundOncePerPickup) {
    auto coinSounds = [&] {
        const auto sounds = arena.Sounds();
        return std::count_if(sounds.begin(), sounds.end(),
                             [](const SoundInfo& s) { return s.clip == ArenaFeedback::kCoinSound; });
    };
    auto prefab = engine().prefabs().Load("Coin");
    ASSERT_TRUE(prefab) << prefab.error();
    auto* coin = engine().Instantiate(**prefab).GetComponent<Coin>();
    Frame();
    EXPECT_EQ(coinSounds(), 0);  // lying there
    coin->Pickup();
    Frame();
    EXPECT_EQ(coinSounds(), 1);
    Frame();
    EXPECT_EQ(coinSounds(), 1);
    // Back in a pool as ReturnToPool leaves it, then taken again and picked up within one frame.
    coin->_coinPickup.get()->SetActive(false);
    coin->object().SetActive(false);
    Frame();
    coin->object().SetActive(true);
    coin->Pickup();
    Frame();
    EXPECT_EQ(coinSounds(), 2);
}

TEST_F(ArenaFeedbackTest, NothingFollowedOutlivesTheFeedbackOrThePublisher) {
    feedback.Track(engine());
    {
        ArenaFeedback shortLived;
        shortLived.Track(engine());
    }  // unsubscribed: the strike below reaches only `feedback`
    engine().Destroy(fighter->object());
    Frame();  // the fighter is freed; its combo controller with it
    Prop& crate = arena.PropNamed("Crate");
    crate.GetDamage();
    EXPECT_TRUE(feedback.popups().empty());  // a break with no score shows nothing
    Frame();
}

}  // namespace
