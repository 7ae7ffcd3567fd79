// The chase state: nearest intact prop first (ties keep their order), re-targeted every second
// frame, the dead and the freed dropped, the agent sent only while it stands on the mesh.
#include <gtest/gtest.h>

#include "ai/AiTestSupport.h"

namespace ps {
namespace {

using test::AiWorld;

class ChaseStateTest : public testing::Test {
protected:
    // Red stands in the middle; crates at the given spots.
    void Load(const std::vector<std::pair<float, float>>& crates, float redX = 0, float redZ = 0) {
        std::string entries = AiWorld::Fighter("Red", redX, redZ);
        for (std::size_t i = 0; i < crates.size(); ++i)
            entries += "," + AiWorld::Crate("C" + std::to_string(i), crates[i].first, crates[i].second);
        arena.Load(entries);
    }
    Prop* crate(int i) { return &arena.prop("C" + std::to_string(i)); }
    SceneObject* spot(int i) { return &crate(i)->object(); }
    ChaseState& chase() { return arena.chase("Red"); }
    NavMeshAgent& agent() { return *arena.Find("Red").GetComponent<NavMeshAgent>(); }
    void Start(const std::vector<Prop*>& props) {
        chase().SetProps(props);
        arena.ai("Red").OnRoundStart();
        arena.world.Step();  // the state's first frame: the list is built, the first pass runs
    }
    AiWorld arena;
};

TEST_F(ChaseStateTest, EqualDistancesKeepTheOrderTheLevelGave) {
    Load({{0, 5}, {5, 0}});
    Start({crate(1), crate(0)});
    EXPECT_EQ(chase().target(), spot(1));
    EXPECT_EQ(chase().candidates().size(), 2u);
    EXPECT_TRUE(agent().hasDestination());
    EXPECT_EQ(agent().destination(), spot(1)->position());
}

TEST_F(ChaseStateTest, EqualDistancesTheOtherWayRound) {
    Load({{0, 5}, {5, 0}});
    Start({crate(0), crate(1)});
    EXPECT_EQ(chase().target(), spot(0));
}

TEST_F(ChaseStateTest, ABrokenOrFreedTargetGivesWayToTheNearestLeftWithinTwoFrames) {
    Load({{3, 0}, {-7, 0}, {0, 9}});
    Start({crate(2), crate(1), crate(0)});
    ASSERT_EQ(chase().target(), spot(0));
    crate(0)->GetDamage();
    arena.world.Step(2);
    EXPECT_EQ(chase().target(), spot(1));
    EXPECT_EQ(agent().destination(), spot(1)->position());
    EXPECT_EQ(chase().candidates().size(), 2u);

    arena.world.engine().Destroy(*spot(1));  // freed, not just broken
    arena.world.Step(3);
    EXPECT_EQ(chase().target(), spot(2));
    EXPECT_EQ(chase().candidates().size(), 1u);

    // The last one gone: the target stays where it was, no error.
    crate(2)->GetDamage();
    arena.world.Step(4);
    EXPECT_TRUE(chase().candidates().empty());
    EXPECT_EQ(chase().target(), spot(2));
}

TEST_F(ChaseStateTest, PropsHandedOverAfterTheStartChangeNotTheCandidates) {
    Load({{4, 4}, {-4, 4}});
    Start({crate(0), crate(1)});
    chase().SetProps({crate(1)});
    arena.world.Step(2);
    EXPECT_EQ(chase().props().size(), 1u);
    EXPECT_EQ(chase().candidates().size(), 2u);
}

TEST_F(ChaseStateTest, NoPropsMeansNoTargetAndNoSteps) {
    Load({{4, 0}});
    const Vec3 start = arena.Find("Red").position();
    Start({});
    arena.world.Step(60);
    EXPECT_EQ(chase().target(), nullptr);
    EXPECT_FALSE(agent().hasDestination());
    EXPECT_EQ(arena.Find("Red").position(), start);
}

TEST_F(ChaseStateTest, OffTheMeshItStillPicksTargetsButSendsNobody) {
    Load({{4, 0}}, 40, 0);  // far outside the floor
    ASSERT_FALSE(agent().isOnNavMesh());
    Start({crate(0)});
    arena.world.Step(4);
    EXPECT_EQ(chase().target(), spot(0));
    EXPECT_FALSE(agent().hasDestination());
}

}  // namespace
}  // namespace ps
