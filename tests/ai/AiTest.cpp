// The computer fighter: its state machine, its mover over the navigation agent, and the ultimate
// it fires on a full charge.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "ai/AiTestSupport.h"
#include "fighters/UltimateAttack.h"

namespace ps {
namespace {

using test::AiWorld;
using Change = std::pair<EnemyStateType, EnemyStateType>;

// Holds one loaded arena and the list of state changes that Record fills, so a test can check both
// that a transition happened and that no second one did.
class AiTest : public testing::Test {
protected:
    // Call it straight after Load: changes made before the subscription are not in the list.
    void Record(Ai& fighter) {
        fighter._onChangeState.Subscribe(
            [this](EnemyStateType from, EnemyStateType to) { changes.emplace_back(from, to); });
    }
    AiWorld arena;
    std::vector<Change> changes;
};

TEST_F(AiTest, RoundStartSwitchesIdleToChaseOnceAndSetsGo) {
    arena.Load(AiWorld::Fighter("Red", 0, 0));
    Ai& red = arena.ai("Red");
    Record(red);
    auto* idle = red.GetState(EnemyStateType::Idle);
    auto* chase = red.GetState(EnemyStateType::Chase);
    // Checked with ASSERT because idle and chase are dereferenced below; a missing state would
    // otherwise crash the test instead of failing it.
    ASSERT_TRUE(idle && chase && red.GetState(EnemyStateType::DeathState));
    EXPECT_EQ(red.currentState(), idle);
    EXPECT_FALSE(chase->enabled()) << "the chase routine starts at round start, not before";
    EXPECT_EQ(red.state(), Character::State::None);

    auto& agent = *red.object().GetComponent<NavMeshAgent>();
    ASSERT_TRUE(agent.isOnNavMesh());
    // Stopping the agent by hand leaves a mark: finding it running after OnRoundStart shows that
    // the chase state's start code ran, and finding it still stopped after the second call shows
    // that it did not run again.
    agent.isStopped = true;
    red.OnRoundStart();
    EXPECT_EQ(changes, (std::vector<Change>{{EnemyStateType::Idle, EnemyStateType::Chase}}));
    EXPECT_EQ(red.currentState(), chase);
    EXPECT_TRUE(chase->enabled());
    EXPECT_FALSE(idle->enabled());
    EXPECT_FALSE(agent.isStopped) << "the chase state lets the agent go when it starts";
    EXPECT_EQ(red.state(), Character::State::Go);

    // Again: Chase is current already, so no event and no OnStart (the agent stays stopped).
    agent.isStopped = true;
    // Moves the fighter off Go first, so that Go at the end proves the second call set it again
    // even without a transition.
    red._currentCharacterState = Character::State::RoundEnd;
    red.OnRoundStart();
    EXPECT_EQ(changes.size(), 1u);
    EXPECT_TRUE(agent.isStopped);
    EXPECT_EQ(red.state(), Character::State::Go);
}

TEST_F(AiTest, RequestsItCannotServeChangeNothing) {
    arena.Load(AiWorld::Fighter("Red", 0, 0) + "," + AiWorld::Fighter("Off", 5, 5, R"(, "active": false)"));
    Ai& red = arena.ai("Red");
    Record(red);
    // Idle is the current state already, so asking for it is no change either; the other two
    // requests must also leave the fighter in Idle.
    for (EnemyStateType type : {EnemyStateType::Attack, EnemyStateType::Push, EnemyStateType::Idle}) {
        red.ChangeState(type);
        EXPECT_EQ(red.currentState()->StateType(), EnemyStateType::Idle);
    }
    // A switched-off fighter has not begun: no states yet, and a request is ignored.
    Ai& off = *arena.Find("Off").GetComponent<Ai>();
    EXPECT_EQ(off.GetState(EnemyStateType::Chase), nullptr);
    off.ChangeState(EnemyStateType::Chase);
    EXPECT_EQ(off.currentState(), nullptr);
    // Active but switched off later: still ignored.
    red.object().SetActive(false);
    // The state is read only after the fighter is switched on again, so a request merely put off
    // until then would show up too.
    red.ChangeState(EnemyStateType::Chase);
    red.object().SetActive(true);
    EXPECT_EQ(red.currentState()->StateType(), EnemyStateType::Idle);
    EXPECT_TRUE(changes.empty());
    // Values outside the five defined ones are programming errors.
    EXPECT_NO_THROW(red.OnChangeState(EnemyStateType::Idle, EnemyStateType::Push));
    // The first argument is valid and only the second is out of range, so the message has to name
    // newState. The catch takes out_of_range alone; another exception type would fail the test.
    try {
        red.OnChangeState(EnemyStateType::Idle, static_cast<EnemyStateType>(7));
        ADD_FAILURE() << "no error for state type 7";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("newState"), std::string::npos) << e.what();
    }
}

// The override lists the same IdleState component twice. The error is not thrown to the test: it
// is read from the engine's fatalError after the first frame.
TEST_F(AiTest, TwoStatesOfOneTypeStopTheGameWithTheFighterNamed) {
    arena.world.assets().Write(
        "scenes/Arena.json",
        AiWorld::Scene(AiWorld::Fighter("Red", 0, 0, R"(, "overrides": [{"type": "Ai", "_statesArr": [
            {"target": "Red", "component": "IdleState"}, {"target": "Red", "component": "IdleState"}]}])")));
    arena.world.engine().LoadScene("Arena");
    arena.world.Step();
    ASSERT_TRUE(arena.world.engine().fatalError().has_value());
    EXPECT_NE(arena.world.engine().fatalError()->find("Ai 'Red': _statesArr holds two Idle states"),
              std::string::npos)
        << *arena.world.engine().fatalError();
}

TEST_F(AiTest, AFullChargeFiresOnlyThisFightersUltimateAtOnce) {
    // Loaded switched off, so the test can subscribe to OnCharge before the fighter begins and
    // replaces the subscribers.
    arena.Load(AiWorld::Fighter("Red", 0, 0, R"(, "active": false)"));
    SceneObject& body = arena.Find("Red");
    auto& ultimate = *body.GetComponent<UltimateAttack>();
    int earlier = 0;
    ultimate.OnCharge.Subscribe([&] { ++earlier; });
    body.SetActive(true);
    arena.world.Step();
    Ai& red = arena.ai("Red");
    red.OnRoundStart();
    // 60 leaves the bar short and 60 + 40 = 100 fills it. No frame runs between the calls and the
    // checks, so the ultimate must start inside AddCharge.
    ultimate.AddCharge(60.0f);
    EXPECT_FALSE(ultimate.enabled()) << "a charge short of full starts nothing";
    ultimate.AddCharge(40.0f);
    EXPECT_TRUE(ultimate.enabled()) << "the fighter fires in the same call that fills the bar";
    EXPECT_EQ(earlier, 0) << "the fighter's onBegin replaced earlier subscribers";
    arena.world.Step();
    EXPECT_NE(body.GetComponent<CharacterSounds>()->_tornadoId, -1)
        << "the tornado loop plays while the ultimate runs";
}

TEST(AiMoveTest, WalkingStartsAtADesiredSpeedOfOneTenth) {
    const struct {
        float speed;
        bool walking;
    } cases[] = {{0.0f, false}, {0.0999f, false}, {0.1f, true}, {6.5f, true}};
    // 0.0999 and 0.1 sit on either side of the limit, which itself counts as walking. Each speed
    // lies along x alone, so it is also the length of the vector.
    for (const auto& c : cases) EXPECT_EQ(AiMove::IsWalking(Vec3(c.speed, 0, 0)), c.walking) << c.speed;
}

TEST_F(AiTest, TheFighterFacesWhereItWalksAndKeepsItsFacingWhenStill) {
    const Quat turned = EulerDegrees({0, 30, 0});
    arena.Load(AiWorld::Fighter("Red", -6, 0) + "," + AiWorld::Crate("Crate", 6, 0));
    Ai& red = arena.ai("Red");
    red.object().SetRotation(turned);
    arena.world.Step(10);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped; 1 means no turn at all.
    EXPECT_GT(std::abs(glm::dot(red.object().rotation(), turned)), 1.0f - 1e-6f)
        << "a fighter that has not moved keeps its rotation";
    EXPECT_FALSE(red.object().GetComponent<NavMeshAgent>()->updateRotation);

    // The props must be set before OnRoundStart, because the chase builds its candidate list when
    // it starts and ignores later ones.
    arena.chase("Red").SetProps({&arena.prop("Crate")});
    red.OnRoundStart();
    arena.world.Step(30);
    const Vec3 velocity = red.object().GetComponent<NavMeshAgent>()->velocity();
    // Also guards the normalize below, which has no direction to give for a zero velocity.
    ASSERT_GT(glm::length(velocity), 1.0f) << "the fighter walks to the crate";
    const Vec3 forward = red.object().rotation() * Vec3(0, 0, 1);
    // A dot product of 0.999 allows about 2.6 degrees between facing and velocity.
    EXPECT_GT(glm::dot(forward, glm::normalize(velocity)), 0.999f);
}

}  // namespace
}  // namespace ps
