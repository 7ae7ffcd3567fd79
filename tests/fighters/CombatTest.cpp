// A fighter next to damage receivers, through real triggers, animation events and routines.
#include <gtest/gtest.h>

#include "fighters/FighterTestSupport.h"
#include "fighters/MeleeWeapon.h"
#include "platform/animation/AnimatorComponent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/PrefabLibrary.h"

using namespace ps;
using namespace ps::test;

namespace {

// Puts a full fighter from the TestFighter prefab at the origin and records its scores and
// attacks. Tests bring receivers into the weapon or tornado volume by moving them, then step the
// world so that physics reports the entry.
class CombatTest : public testing::Test {
protected:
    void SetUp() override {
        engine().time().SetFixedDeltaTime(1.0f / 60.0f);  // one physics step per frame
        auto prefab = engine().prefabs().Load("TestFighter");
        ASSERT_TRUE(prefab) << prefab.error();
        fighter = engine().Instantiate(**prefab).GetComponent<TestFighter>();
        weapon = fighter->GetComponent<MeleeWeapon>();
        ultimate = fighter->GetComponent<UltimateMeleeAttack>();
        // Besides recording the score, this checks on every hit that it is credited to this
        // fighter.
        fighter->GetComponent<ComboController>()->OnScoreChanged.Subscribe(
            [this](Character* owner, float score) {
                EXPECT_EQ(owner, fighter);
                scores.push_back(score);
            });
        weapon->OnAttack.Subscribe([this] { ++attacks; });
        world().Step(2);
        // Two frames come first, so that the components have begun before the round starts.
        fighter->OnRoundStart();
    }
    TestWorld& world() { return fw.world; }
    Engine& engine() { return fw.world.engine(); }

    // A static damage receiver box, away from the fighter until moved.
    Target& MakeTarget(const std::string& name, const char* layer = "Prop",
                       Vec3 at = {20, 0.5f, 0}) {
        SceneObject& o = world().Create(name);
        // The lookup result is dereferenced unchecked, so the layer name has to exist.
        o.SetLayer(*Layers::NameToLayer(layer));
        o.SetPosition(at);
        o.AddComponent<BoxCollider>();
        return o.AddComponent<Target>();
    }
    // One spot is a unit in front of the fighter, the other 20 units to the side. Moving a
    // receiver between them causes the trigger entries and exits.
    static constexpr Vec3 kInReach{0, 0.9f, 1.0f};
    static constexpr Vec3 kAway{20, 0.9f, 0};

    FighterWorld fw;
    TestFighter* fighter = nullptr;
    MeleeWeapon* weapon = nullptr;
    UltimateMeleeAttack* ultimate = nullptr;
    std::vector<float> scores;
    int attacks = 0;
};

TEST_F(CombatTest, ReceiverEnteringTheWeaponIsStruckInTheSameFrameAndReportedOnce) {
    Target& prop = MakeTarget("Prop");
    prop.object().SetPosition(kInReach);
    world().Step();
    EXPECT_EQ(prop.strikes, 1);
    EXPECT_EQ(scores, std::vector<float>{5.0f});  // the AI config's score per enemy
    EXPECT_EQ(attacks, 1);
    // A struck receiver leaves the list, which is why staying inside does not get it hit again.
    EXPECT_TRUE(weapon->damageReceivers().empty());
    EXPECT_FLOAT_EQ(ultimate->Charge(), 10.0f);  // the AI config's charge per enemy

    world().Step(10);  // stays inside: not struck again
    EXPECT_EQ(prop.strikes, 1);
    prop.object().SetPosition(kAway);
    // This frame is needed for the exit to be noticed. Moving away and back within one frame would
    // look like never having left.
    world().Step();
    prop.object().SetPosition(kInReach);
    world().Step();
    EXPECT_EQ(prop.strikes, 2);  // left and came back
}

// Deaths and scores are counted per receiver, but OnAttack is raised once for the whole attack.
TEST_F(CombatTest, TwoReceiversInOneFrameGiveTwoDeathsAndOneAttack) {
    Target& a = MakeTarget("A");
    Target& b = MakeTarget("B");
    a.object().SetPosition(kInReach);
    b.object().SetPosition(kInReach + Vec3(0.2f, 0, 0));
    world().Step();
    EXPECT_EQ(a.strikes, 1);
    EXPECT_EQ(b.strikes, 1);
    EXPECT_EQ(scores.size(), 2u);
    EXPECT_EQ(attacks, 1);
}

// Same place and shape as a receiver that gets struck; only the layer differs.
TEST_F(CombatTest, ReceiversOutsideTheLayerMaskAreNeverListed) {
    Target& other = MakeTarget("Other", "Default");
    other.object().SetPosition(kInReach);
    world().Step(5);
    EXPECT_EQ(other.strikes, 0);
    EXPECT_TRUE(scores.empty());
}

TEST_F(CombatTest, SwitchingTheWeaponOffClearsItsListAndStopsTheAttack) {
    Target& prop = MakeTarget("Prop");
    prop.object().SetPosition(kInReach);
    world().Step();
    ASSERT_TRUE(weapon->isAttacking());
    // The strike has already emptied the list, so a receiver is put back by hand. Otherwise the
    // empty check below would pass without the switch-off clearing anything.
    weapon->AddDamageReceiver(&prop);
    weapon->SetEnabled(false);
    EXPECT_FALSE(weapon->isAttacking());
    EXPECT_TRUE(weapon->damageReceivers().empty());
    // The receiver added by hand must not be struck afterwards, so the count stays at the one
    // earlier hit.
    world().Step(5);
    EXPECT_EQ(prop.strikes, 1);
}

TEST_F(CombatTest, TheAttackAnimationEventEndsTheAttack) {
    auto* animator = fighter->object().FindChild("Model")->GetComponent<AnimatorComponent>();
    Target& prop = MakeTarget("Prop");
    prop.object().SetPosition(kInReach);
    world().Step(2);
    EXPECT_TRUE(animator->GetBool("attack"));
    int lost = 0;
    // Subscribed after the attack has begun, so only the end of the swing is counted.
    weapon->OnEnemiesLost.Subscribe([&] { ++lost; });
    world().StepSeconds(1.5);  // the swing's event arrives during the clip
    EXPECT_GE(lost, 1);
    EXPECT_FALSE(animator->GetBool("attack"));
    const int type = animator->GetInteger("attack_type");
    // Either attack variant is accepted, since the test does not control which one is picked.
    EXPECT_TRUE(type == 0 || type == 1);
}

TEST_F(CombatTest, UltimateNeedsHalfACharge) {
    ultimate->AddCharge(49.99f);
    fighter->StartUltimate();
    EXPECT_FALSE(ultimate->enabled());
    // 49.99 + 0.01 reaches the threshold of 50, which is itself enough. Starting the ultimate also
    // switches the normal weapon off.
    ultimate->AddCharge(0.01f);
    fighter->StartUltimate();
    EXPECT_TRUE(ultimate->enabled());
    EXPECT_FALSE(weapon->enabled());
}

// A full charge lasts 5 s, so 50 lasts 5 * 0.5 = 2.5 s. Each end is bracketed by 0.05 s on both
// sides. The second round can reuse the fighter because the first leaves the charge at exactly 0.
TEST_F(CombatTest, UltimateLastsInProportionToTheChargeAndUsesItUp) {
    struct Case {
        float charge;
        double seconds;
    };
    for (const Case c : {Case{100.0f, 5.0}, Case{50.0f, 2.5}}) {
        ultimate->AddCharge(c.charge);
        fighter->StartUltimate();
        ASSERT_TRUE(ultimate->enabled());
        world().StepSeconds(c.seconds - 0.05);
        EXPECT_TRUE(ultimate->enabled()) << c.charge;
        world().StepSeconds(0.1);
        EXPECT_FALSE(ultimate->enabled()) << c.charge;
        EXPECT_TRUE(weapon->enabled());
        EXPECT_EQ(ultimate->Charge(), 0.0f);
    }
}

TEST_F(CombatTest, TornadoStrikesWhatEntersScoresWithComboAndGivesNoCharge) {
    ultimate->AddCharge(60.0f);
    fighter->StartUltimate();
    world().Step();
    Target& prop = MakeTarget("Prop");
    prop.object().SetPosition({2.0f, 0.9f, -1.0f});  // inside the tornado, behind the weapon
    world().Step();
    EXPECT_EQ(prop.strikes, 1);
    EXPECT_EQ(scores.size(), 1u);
    // A normal hit would have made this 70; tornado hits score but add no charge.
    EXPECT_FLOAT_EQ(ultimate->Charge(), 60.0f);
    EXPECT_TRUE(fighter->GetComponent<ComboController>()->windowOpen());
    world().Step(5);
    EXPECT_EQ(prop.strikes, 1);  // once per entry
}

// An ultimate that runs its course sets the charge to 0, while one broken by the round end keeps
// it.
TEST_F(CombatTest, RoundEndBreaksTheUltimateKeepingItsCharge) {
    ultimate->AddCharge(80.0f);
    fighter->StartUltimate();
    world().Step(10);
    fighter->OnRoundEnd(nullptr);
    EXPECT_FALSE(ultimate->enabled());
    EXPECT_TRUE(weapon->enabled());
    EXPECT_FLOAT_EQ(ultimate->Charge(), 80.0f);
    EXPECT_EQ(fighter->state(), Character::State::RoundEnd);
    // At 80 charge the ultimate would have run 4 s, so after 6 s a routine that was still alive
    // would have emptied the charge.
    world().StepSeconds(6);
    EXPECT_FLOAT_EQ(ultimate->Charge(), 80.0f);  // the broken routine never ends it
    fighter->StartUltimate();
    EXPECT_FALSE(ultimate->enabled());  // not in Go any more
    EXPECT_EQ(fighter->GetComponent<StillMove>()->stops, 1);
}

TEST_F(CombatTest, RoundEndForADeadFighterEndsTheUltimateButPlaysNothing) {
    auto* animator = fighter->object().FindChild("Model")->GetComponent<AnimatorComponent>();
    // The state is set by hand. Even when named as the winner, a dead fighter must stay in Death.
    fighter->_currentCharacterState = Character::State::Death;
    fighter->OnRoundEnd(fighter);
    EXPECT_EQ(fighter->state(), Character::State::Death);
    EXPECT_FALSE(animator->GetBool("lose"));
    EXPECT_TRUE(weapon->enabled());
}

TEST_F(CombatTest, WinnerPlaysWinAndTheOthersLose) {
    auto prefab = engine().prefabs().Load("TestFighter");
    ASSERT_TRUE(prefab) << prefab.error();
    auto* other = engine().Instantiate(**prefab).GetComponent<TestFighter>();
    // Ten units apart, so the two fighters' weapons do not reach each other.
    other->object().SetPosition({10, 0, 0});
    world().Step(2);
    other->OnRoundStart();
    auto animatorOf = [](Character* c) {
        return c->object().FindChild("Model")->GetComponent<AnimatorComponent>();
    };

    // Both are told the same winner, and each compares it with itself to choose between winning
    // and losing.
    for (Character* f : {static_cast<Character*>(fighter), static_cast<Character*>(other)})
        f->OnRoundEnd(fighter);
    world().StepSeconds(0.5);  // past the 0.2 s cross-fades
    EXPECT_EQ(animatorOf(fighter)->CurrentStateName(), "win");
    EXPECT_FALSE(animatorOf(fighter)->GetBool("lose"));
    EXPECT_EQ(animatorOf(other)->CurrentStateName(), "lose");
    EXPECT_TRUE(animatorOf(other)->GetBool("lose"));
    EXPECT_EQ(fighter->state(), Character::State::RoundEnd);
    EXPECT_EQ(other->state(), Character::State::RoundEnd);
}

// A computer fighter starts its tornado as soon as the bar is full (OnCharge). The hit that fills
// it lands while the tornado is already running, so it opens the combo window.
TEST_F(CombatTest, TheHitThatFillsTheBarAndStartsTheTornadoOpensTheComboWindow) {
    // The handler runs inside the AddCharge call that fills the bar, so the ultimate starts in the
    // middle of handling the hit.
    ultimate->OnCharge.Subscribe([this] { fighter->StartUltimate(); });
    ultimate->AddCharge(90.0f);  // the AI config gives 10 per hit
    Target& prop = MakeTarget("Prop");
    prop.object().SetPosition(kInReach);
    world().Step();
    ASSERT_EQ(prop.strikes, 1);
    EXPECT_TRUE(ultimate->enabled());
    // 90 + 10 = 100. The charge is used up when the tornado ends, not when it starts, so it still
    // reads full.
    EXPECT_FLOAT_EQ(ultimate->Charge(), 100.0f);
    EXPECT_TRUE(fighter->GetComponent<ComboController>()->windowOpen());
}

// A receiver that switches the weapon off when struck, as a round-ending strike does.
class SwitchOffTarget : public Component, public IDamageReceiver {
public:
    // Has to be set before the first strike, because GetDamage uses it without a check.
    MeleeWeapon* weapon = nullptr;
    int strikes = 0;
    void GetDamage() override {
        ++strikes;
        // Runs while the weapon is still working through its strike, so its list and routine are
        // cleared from under it.
        weapon->SetEnabled(false);
    }
    SceneObject& Transform() override { return object(); }
    bool IsDead() override { return strikes > 0; }
};

TEST_F(CombatTest, ASwitchOffDuringTheFirstStrikeStopsTheAttackRoutine) {
    auto& target = world().Create("Ender").AddComponent<SwitchOffTarget>();
    target.weapon = weapon;
    // Listed directly, since this object has no collider and could not enter through the trigger.
    weapon->AddDamageReceiver(&target);
    world().Step();
    EXPECT_EQ(target.strikes, 1);
    EXPECT_FALSE(weapon->enabled());
    EXPECT_FALSE(weapon->isAttacking());
}

TEST_F(CombatTest, AListedReceiverFreedBeforeItsStrikeIsDroppedUnstruck) {
    // Keeps the fighter alive through the scene load; without this it would be freed together with
    // the prop.
    engine().KeepAcrossLoads(fighter->object());
    Target& prop = MakeTarget("Prop");
    weapon->AddDamageReceiver(&prop);
    world().LoadScene("Elsewhere", R"({"objects": []})");  // frees the prop before the ticks
    world().Step(2);
    // The list held a plain pointer to the freed prop. The weapon has to drop the entry without
    // calling it, so no hit and no score follow.
    EXPECT_TRUE(scores.empty());
    EXPECT_TRUE(weapon->damageReceivers().empty());
}

}  // namespace
