/*
 * Checks sphere overlap and ray queries against a small fixed scene. The fixture puts four unit
 * boxes around the origin, differing in layer, distance and trigger flag, so each query can be
 * told apart by which of them it returns. Tests move, disable or scale these boxes and query again
 * with no world step in between, so the answers must follow the scene at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"

using namespace ps;
using namespace ps::test;
using testing::ElementsAre;

namespace {

class QueryTest : public testing::Test {
protected:
    // The order of creation matters: overlap results are expected in the order prop, enemy, zone,
    // far, whatever their distance.
    void SetUp() override {
        RegisterPhysicsTestTypes();
        prop = &Box("prop", {2, 0, 0}, "Prop", false);
        enemy = &Box("enemy", {-2, 0, 0}, "Enemy", false);
        zone = &Box("zone", {0, 0, 2}, "Prop", true);
        far = &Box("far", {20, 0, 0}, "Prop", false);
    }
    // The box keeps its default size of 1 m, so one placed 2 m out has its near face 1.5 m from
    // the origin.
    BoxCollider& Box(const std::string& name, Vec3 at, const char* layer, bool trigger) {
        SceneObject& o = world.Create(name);
        o.SetPosition(at);
        o.SetLayer(Layer(layer));
        auto& box = o.AddComponent<BoxCollider>();
        box.isTrigger = trigger;
        return box;
    }
    PhysicsWorld& physics() { return PhysicsWorld::Of(world.engine()); }
    TestWorld world;
    Collider *prop, *enemy, *zone, *far;
};

TEST_F(QueryTest, OverlapSphereKeepsToTheMaskAndSortsByCreation) {
    const LayerMask props = LayerMask::Of(Layer("Prop"));
    const LayerMask both{props.bits | LayerMask::Of(Layer("Enemy")).bits};
    // The enemy is within reach but masked out, and far is in the mask but out of reach. The zone
    // is a trigger and is included unless the last argument is false, as in the next query.
    EXPECT_THAT(physics().OverlapSphere({0, 0, 0}, 2.0f, props), ElementsAre(prop, zone));
    EXPECT_THAT(physics().OverlapSphere({0, 0, 0}, 2.0f, props, false), ElementsAre(prop));
    EXPECT_THAT(physics().OverlapSphere({0, 0, 0}, 2.0f, both), ElementsAre(prop, enemy, zone));
    EXPECT_TRUE(physics().OverlapSphere({0, 0, 0}, 1.0f, both).empty());  // 1.5 m to each face
    EXPECT_TRUE(physics().OverlapSphere({0, 0, 0}, 2.0f, LayerMask{}).empty());

    // Queries see the scene as it is now, without waiting for a step.
    far->object().SetPosition({0, 0, -2});
    // far now stands 2 m away like the others, and comes after prop because it was created later.
    EXPECT_THAT(physics().OverlapSphere({0, 0, 0}, 2.0f, props, false), ElementsAre(prop, far));
    prop->SetEnabled(false);
    EXPECT_THAT(physics().OverlapSphere({0, 0, 0}, 2.0f, props, false), ElementsAre(far));
}

TEST_F(QueryTest, RaycastFindsTheNearestHitWithinMaskAndDistance) {
    const LayerMask all{~0u};
    // The direction is 10 long on purpose: the distance must still come back as 1.5 m and not as a
    // fraction of that vector. far lies on the same ray behind prop and must not win.
    auto hit = physics().Raycast({0, 0, 0}, {10, 0, 0}, 100.0f, all);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, prop);
    EXPECT_NEAR(hit->distance, 1.5f, 1e-3);
    EXPECT_NEAR(hit->point.x, 1.5f, 1e-3);
    // The normal points out of the face that was hit, back towards the origin of the ray.
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3);

    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {1, 0, 0}, 1.0f, all));  // too short
    auto past = physics().Raycast({0, 0, 0}, {1, 0, 0}, 100.0f, LayerMask::Of(Layer("Enemy")));
    EXPECT_FALSE(past);  // the enemy is behind the origin
    EXPECT_FALSE(physics().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, all));  // triggers skipped...
    auto trigger = physics().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, all, true);
    ASSERT_TRUE(trigger);  // ...unless asked for
    EXPECT_EQ(trigger->collider, zone);
}

TEST_F(QueryTest, ScaleAppliesToShapes) {
    prop->object().SetLocalScale({2, 1, 1});  // the 1 m box now spans x 1..3
    auto hit = physics().Raycast({0, 0, 0}, {1, 0, 0}, 100.0f, LayerMask{~0u});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 1.0f, 1e-3);
    SceneObject& ball = world.Create("ball");
    // With radius 1.5 the ball reaches up to y = 11.5, so the tiny probe at 11.4 touches it.
    // Scaled by x or z alone it would end at 10.5 and the probe would find nothing.
    ball.SetPosition({0, 10, 0});
    ball.SetLocalScale({1, 3, 1});  // spheres take the largest axis: radius 1.5
    ball.AddComponent<SphereCollider>().radius = 0.5f;
    EXPECT_EQ(physics().OverlapSphere({0, 11.4f, 0}, 0.01f, LayerMask{~0u}).size(), 1u);
}

}  // namespace
