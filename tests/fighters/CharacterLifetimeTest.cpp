// A fighter's parts outliving its Character component: what they raise later reaches nothing.
#include <gtest/gtest.h>

#include "fighters/FighterTestSupport.h"
#include "fighters/MeleeWeapon.h"
#include "platform/scene/PrefabLibrary.h"

using namespace ps;
using namespace ps::test;

namespace {

class CharacterLifetimeTest : public testing::Test {
protected:
    void SetUp() override {
        auto prefab = engine().prefabs().Load("TestFighter");
        ASSERT_TRUE(prefab) << prefab.error();
        fighter = engine().Instantiate(**prefab).GetComponent<TestFighter>();
        move = fighter->GetComponent<CharacterMove>();
        weapon = fighter->GetComponent<MeleeWeapon>();
        ultimate = fighter->GetComponent<UltimateMeleeAttack>();
        fw.world.Step(2);
        fighter->OnRoundStart();
    }
    // Only the Character goes; the object and every other part stay.
    void FreeTheCharacter() {
        const Ref<TestFighter> ref = fighter;
        engine().Destroy(*fighter);
        fw.world.Step();
        ASSERT_FALSE(ref);
        fighter = nullptr;
    }
    Engine& engine() { return fw.world.engine(); }

    FighterWorld fw;
    TestFighter* fighter = nullptr;
    CharacterMove* move = nullptr;
    MeleeWeapon* weapon = nullptr;
    UltimateMeleeAttack* ultimate = nullptr;
};

TEST_F(CharacterLifetimeTest, PartEventsAfterTheCharacterIsFreedReachNothing) {
    const std::size_t before = weapon->OnAttack.SubscriberCount();
    FreeTheCharacter();
    EXPECT_EQ(weapon->OnAttack.SubscriberCount(), before - 1);  // it unsubscribed on its way out
    move->OnMove.Raise();
    move->OnIdle.Raise();
    weapon->OnAttack.Raise();
    weapon->OnEnemiesLost.Raise();
    weapon->OnEnemyDeath.Raise();
    ultimate->OnEnemyDeath.Raise();
    EXPECT_EQ(ultimate->Charge(), 0.0f);  // no hit became charge
}

TEST_F(CharacterLifetimeTest, AnUltimateThatEndsAfterTheCharacterIsFreedCallsNothing) {
    ultimate->AddCharge(100);
    fighter->StartUltimate();
    ASSERT_TRUE(ultimate->enabled());
    FreeTheCharacter();
    fw.world.StepSeconds(6);  // past the ultimate's 5 s
    EXPECT_EQ(ultimate->Charge(), 0.0f);  // its routine ran to the end
}

}  // namespace
