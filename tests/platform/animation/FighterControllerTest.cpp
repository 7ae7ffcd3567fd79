// The shipped fighter controller, driven the way the fighter code drives it: the attack state's
// behaviour picks the next attack_type, the attack clip's "OnEvent" turns "attack" off.
#include "platform/animation/Animator.h"

#include "platform/animation/AnimatorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ps {
namespace {

using test::RecordingListener;

// A load failure is recorded with the loader's error text and turned into null, so the caller has
// to check before building an Animator. The result is shared and const, which lets two animators
// run from one asset, as the win and lose test does.
std::shared_ptr<const AnimatorControllerAsset> LoadFighter() {
    auto asset = AnimatorControllerAsset::LoadFile(PROPSTORM_ASSET_DIR "/animation/Fighter.json");
    EXPECT_TRUE(asset) << (asset ? "" : asset.error());
    if (!asset) return nullptr;
    return std::make_shared<const AnimatorControllerAsset>(std::move(*asset));
}

// Each test gets a fresh animator in its initial state and an empty log. SetUp stops at a null
// asset because the Animator and the part lookups both need one.
class FighterController : public ::testing::Test {
protected:
    void SetUp() override {
        asset = LoadFighter();
        ASSERT_NE(asset, nullptr);
        anim = std::make_unique<Animator>(asset);
        // The hook runs while Update is reporting an event, so "attack" goes false in the middle
        // of a Run call. A test that wants the attack to continue has to replace this hook.
        listener.onEventHook = [this](std::string_view op) {
            if (op == "OnEvent") anim->SetBool("attack", false);  // the weapon's OnEnemiesLost
        };
        anim->SetListener(&listener);
    }

    // Steps at 60 frames per second.
    void Run(float seconds) {
        // Rounding rather than truncating keeps the step count exact when the float product lands
        // just below a whole number: 0.25 s gives 15 steps and 0.5 s gives 30.
        for (int i = 0, n = static_cast<int>(std::lround(seconds * 60.0f)); i < n; ++i) {
            anim->Update(1.0f / 60.0f);
        }
    }
    int Count(std::string_view entry) const {
        return static_cast<int>(std::count(listener.log.begin(), listener.log.end(), entry));
    }
    // The name must exist in the asset: FindPart's result is used as an index with no check for
    // kNotFound.
    const PartPose& Part(std::string_view name) const {
        return anim->CurrentPose().parts[size_t(asset->FindPart(name))];
    }

    std::shared_ptr<const AnimatorControllerAsset> asset;
    std::unique_ptr<Animator> anim;
    RecordingListener listener;
};

TEST_F(FighterController, DefinesTheParametersTheFighterCodeDrives) {
    const std::pair<const char*, ParamType> expected[] = {
        {"move", ParamType::Bool},   {"attack", ParamType::Bool},  {"attack_type", ParamType::Int},
        {"death", ParamType::Bool},  {"lose", ParamType::Bool},    {"win", ParamType::Trigger},
        {"speed", ParamType::Float}, {"ultimate", ParamType::Bool}};
    for (const auto& [name, type] : expected) {
        const int i = asset->FindParameter(name);
        // This has to be an assertion that stops the test, since the next line indexes the
        // parameter list with i.
        ASSERT_NE(i, AnimatorControllerAsset::kNotFound) << name;
        EXPECT_EQ(asset->parameters[size_t(i)].type, type) << name;
    }
    // No Update has run yet, so this is the default that comes from the asset.
    EXPECT_FLOAT_EQ(anim->GetFloat("speed"), 1.0f);
    for (const char* part : {"body", "head", "arm_l", "arm_r", "weapon"}) {
        EXPECT_NE(asset->FindPart(part), AnimatorControllerAsset::kNotFound) << part;
    }
}

TEST_F(FighterController, RunsAttacksWithBothSwingsAndReturnsAfterTheEvent) {
    Run(0.5f);
    EXPECT_EQ(anim->CurrentStateName(), "idle");

    anim->SetBool("move", true);
    Run(0.5f);
    EXPECT_EQ(anim->CurrentStateName(), "run");
    // Both bounds start on the wrong side of any expected height, so the first sample replaces
    // them. The 40 steps cover about two thirds of a second of the run cycle.
    float low = 10.0f, high = -10.0f;  // running bobs the body
    for (int i = 0; i < 40; ++i) {
        anim->Update(1.0f / 60.0f);
        low = std::min(low, Part("body").position.y);
        high = std::max(high, Part("body").position.y);
    }
    EXPECT_GT(high - low, 0.03f);

    // The second pass starts from the "run" state that the first one ends in. Clearing the log and
    // behaviours makes the counts below apply to one swing only.
    for (int type : {0, 1}) {
        listener.log.clear();
        listener.behaviours.clear();
        // Both parameters are set before the single Update, so the transition out of "run" sees
        // the chosen type together with the attack flag.
        anim->SetInteger("attack_type", type);
        anim->SetBool("attack", true);
        anim->Update(1.0f / 60.0f);
        EXPECT_EQ(anim->CurrentStateName(), type == 0 ? "attack_0" : "attack_1");
        ASSERT_EQ(listener.behaviours.size(), 1u);
        EXPECT_EQ(listener.behaviours[0], std::vector<std::string>{"AttackAnimBehaviour"});

        // This is a copy, not a reference, because the pose is compared again after more updates.
        const Quat armAtStart = Part("arm_r").rotation;
        Run(0.25f);
        // The absolute value is needed because q and -q are the same rotation. For unit
        // quaternions the dot product is the cosine of half the angle between them, so below 0.95
        // means a turn of more than about 36 degrees.
        EXPECT_LT(std::fabs(glm::dot(armAtStart, Part("arm_r").rotation)), 0.95f)
            << "the swing moves the weapon arm";
        Run(0.75f);
        EXPECT_EQ(Count("event:OnEvent"), 1) << "attack_type " << type;
        EXPECT_FALSE(anim->GetBool("attack"));
        EXPECT_EQ(anim->CurrentStateName(), "run");  // still moving
    }

    anim->SetBool("move", false);
    Run(0.5f);
    EXPECT_EQ(anim->CurrentStateName(), "idle");
}

TEST_F(FighterController, AttackChainsWhileStrikesKeepComing) {
    // A behaviour that picks the other swing each time, as the game's random pick may.
    listener.onEnterHook = [this](const StateInfo& s) {
        // Entering attack_0 selects type 1 and entering the other attack state selects 0, so the
        // swings alternate. States without behaviours leave attack_type alone.
        if (!s.behaviours.empty()) anim->SetInteger("attack_type", s.name == "attack_0" ? 1 : 0);
    };
    listener.onEventHook = [](std::string_view) {};  // a new strike each swing: attack stays on
    anim->SetBool("attack", true);
    Run(2.0f);
    // Two of each means at least four swings started within 120 steps. The single idle entry below
    // shows that they followed one another directly.
    EXPECT_GE(Count("enter:attack_0"), 2);
    EXPECT_GE(Count("enter:attack_1"), 2);
    EXPECT_EQ(Count("enter:idle"), 1);  // only the initial entry
}

TEST_F(FighterController, UltimateSpinsAndEndsWhenSwitchedOff) {
    Run(0.2f);
    anim->SetBool("ultimate", true);
    Run(0.5f);
    EXPECT_EQ(anim->CurrentStateName(), "ultimate");
    // The forward axis is followed instead of the quaternion, so the test can check both the turn
    // and its axis. A dot product below 0.9 means more than about 25 degrees in six steps, and a y
    // near zero means the body stayed level.
    const Vec3 facing = Part("body").rotation * Vec3(0, 0, 1);
    Run(0.1f);
    const Vec3 later = Part("body").rotation * Vec3(0, 0, 1);
    EXPECT_LT(glm::dot(facing, later), 0.9f) << "the body turns about y";
    EXPECT_NEAR(later.y, 0.0f, 1e-4f);

    anim->SetBool("ultimate", false);
    Run(0.5f);
    EXPECT_EQ(anim->CurrentStateName(), "idle");
}

TEST_F(FighterController, WinAndLoseEndTheRound) {
    anim->SetBool("move", true);
    Run(0.3f);
    anim->SetTrigger("win");
    Run(0.5f);
    EXPECT_EQ(anim->CurrentStateName(), "win");
    // "win" is a trigger, so taking the transition has used it up, unlike the bools, which keep
    // their value until set again.
    EXPECT_FALSE(anim->GetBool("win"));
    anim->SetBool("move", false);
    Run(0.5f);
    EXPECT_EQ(anim->CurrentStateName(), "win");

    // A second animator on the same asset has its own parameters and state, so the finished "win"
    // above does not affect it.
    Animator loser(asset);
    loser.SetBool("lose", true);
    for (int i = 0; i < 30; ++i) loser.Update(1.0f / 60.0f);
    EXPECT_EQ(loser.CurrentStateName(), "lose");
}

TEST_F(FighterController, DeathIsTerminal) {
    anim->SetBool("ultimate", true);
    Run(0.3f);
    anim->SetBool("death", true);
    Run(1.5f);
    EXPECT_EQ(anim->CurrentStateName(), "death");
    // The body has tipped over.
    const Vec3 up = Part("body").rotation * Vec3(0, 1, 0);
    // The y of the rotated up axis is the cosine of the tilt, so below 0.2 means the body leans
    // more than about 78 degrees.
    EXPECT_LT(up.y, 0.2f);

    // The other parameters are now changed to tempt the animator out of "death". "death" itself
    // stays true, so the final count also shows that the state does not keep re-entering itself.
    anim->SetBool("ultimate", false);
    anim->SetTrigger("win");
    anim->SetBool("lose", true);
    anim->SetBool("move", true);
    Run(0.5f);
    EXPECT_EQ(anim->CurrentStateName(), "death");
    EXPECT_EQ(Count("enter:death"), 1);
}

}  // namespace
}  // namespace ps
