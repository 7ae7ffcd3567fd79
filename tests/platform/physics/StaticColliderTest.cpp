/*
 * Checks that a static box collider follows its object when the object or something above it in
 * the hierarchy is moved, turned, scaled or given a new parent. Each case builds the same chain of
 * objects, lets the world settle, applies one change and takes a single step. The collider's
 * bounds and an overlap query must then both show the new place.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PhysicsTestSupport.h"

using namespace ps;
using namespace ps::test;

namespace {

// A static box collider on a child two levels down (grandparent > parent > box), 2 m out along
// x from its parent. Static colliders are placed again only when their object's transform stamp
// moves on, so every kind of change anywhere up the chain has to reach Bullet.
struct Chain {
    SceneObject* grandparent;
    SceneObject* parent;
    SceneObject* box;
    SceneObject* elsewhere;  // an unrelated object at (0, 0, 10)
};

struct MoveCase {
    const char* name;
    // Applied once, after the collider has been placed, so it tests an update and not the first
    // placement.
    std::function<void(Chain&)> change;
    Vec3 centre;  // where the box's bounds are centred afterwards
    Vec3 size;
};
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.name;
}

class StaticColliderMoveTest : public testing::TestWithParam<MoveCase> {
protected:
    // The world member already exists when this runs; what matters is that the types are
    // registered before a component is added.
    void SetUp() override { RegisterPhysicsTestTypes(); }
    TestWorld world;
};

TEST_P(StaticColliderMoveTest, FollowsEveryChangeOfItsWorldTransform) {
    Chain chain;
    chain.grandparent = &world.Create("grandparent");
    chain.parent = &world.Create("parent", chain.grandparent);
    chain.box = &world.Create("box", chain.parent);
    // The other two objects in the chain stay at the origin, so this local offset is also the
    // box's world position at the start.
    chain.box->SetLocalPosition({2, 0, 0});
    chain.elsewhere = &world.Create("elsewhere");
    chain.elsewhere->SetPosition({0, 0, 10});
    auto& box = chain.box->AddComponent<BoxCollider>();
    world.Step(2);
    // Confirms the starting place, so that a failure further down can only come from the change.
    ASSERT_NEAR(glm::length(box.bounds().center() - Vec3(2, 0, 0)), 0.0f, 1e-4f);
    // Measured before the change and taken off again afterwards, so the size check needs no fixed
    // number for Bullet's extra width. It relies on that extra being the same for a scaled box.
    const Vec3 margins = box.bounds().size() - Vec3(1.0f);  // Bullet's bounds are a little wider

    GetParam().change(chain);
    // One step has to be enough for the new transform to arrive.
    world.Step(1);
    EXPECT_NEAR(glm::length(box.bounds().center() - GetParam().centre), 0.0f, 1e-4f)
        << "bounds centred at " << box.bounds().center().x << ", " << box.bounds().center().y
        << ", " << box.bounds().center().z;
    EXPECT_NEAR(glm::length(box.bounds().size() - GetParam().size - margins), 0.0f, 1e-4f);
    // The probe is small and sits at the expected centre, so it finds the box only if the shape
    // itself has moved. No other object in this test has a collider, so exactly one hit is
    // expected with all layers allowed.
    const auto found =
        PhysicsWorld::Of(world.engine()).OverlapSphere(GetParam().centre, 0.05f, LayerMask{~0u});
    EXPECT_EQ(found.size(), 1u);
}

// This turn takes +x to -z, so the box at (2, 0, 0) under the turned parent ends at (0, 0, -2).
// Its size stays 1 on each axis, as a cube turned by 90 degrees fills the same bounds.
const glm::quat kQuarterTurnAboutY = glm::angleAxis(glm::half_pi<float>(), Vec3(0, 1, 0));

// With keepWorld false an object keeps its local offset under the new parent: the box's (2, 0, 0)
// below the object at (0, 0, 10) gives (2, 0, 10), whether the box or its parent is moved over.
INSTANTIATE_TEST_SUITE_P(
    Changes, StaticColliderMoveTest,
    testing::Values(MoveCase{"Nothing", [](Chain&) {}, {2, 0, 0}, {1, 1, 1}},
                    MoveCase{"OwnPosition",
                             [](Chain& c) {
                                 c.box->SetPosition({5, 1, 0});
                             },
                             {5, 1, 0},
                             {1, 1, 1}},
                    MoveCase{"ParentPosition",
                             [](Chain& c) {
                                 c.parent->SetLocalPosition({0, 3, 0});
                             },
                             {2, 3, 0},
                             {1, 1, 1}},
                    MoveCase{"GrandparentPosition",
                             [](Chain& c) {
                                 c.grandparent->SetPosition({-4, 0, 0});
                             },
                             {-2, 0, 0},
                             {1, 1, 1}},
                    MoveCase{"ParentRotation",
                             [](Chain& c) { c.parent->SetRotation(kQuarterTurnAboutY); },
                             {0, 0, -2},
                             {1, 1, 1}},
                    MoveCase{"GrandparentScale",
                             [](Chain& c) {
                                 // The scale reaches both the offset and the shape: the 2 m along
                                 // x becomes 4, and the unit box becomes 2 by 3 by 2.
                                 c.grandparent->SetLocalScale({2, 3, 2});
                             },
                             {4, 0, 0},
                             {2, 3, 2}},
                    MoveCase{"NewParent",
                             [](Chain& c) { c.box->SetParent(c.elsewhere, /*keepWorld=*/false); },
                             {2, 0, 10},
                             {1, 1, 1}},
                    MoveCase{
                        "ParentsNewParent",
                        [](Chain& c) { c.parent->SetParent(c.elsewhere, /*keepWorld=*/false); },
                        {2, 0, 10},
                        {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
