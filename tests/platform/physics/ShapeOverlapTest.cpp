/*
 * Checks ShapesOverlap, a yes or no overlap test for two Bullet shapes with their poses, in two
 * ways. A table of hand-computed cases places shapes just inside and just outside of touching, and
 * runs each in both argument orders. A randomised test then compares the answers with Bullet's own
 * contact test over every pairing of sphere, box and the three capsule directions. Compound and
 * empty shapes are covered separately, as they always answer false.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include <bullet/btBulletCollisionCommon.h>

#include "platform/physics/ShapeOverlap.h"

using namespace ps;

namespace {

btTransform At(float x, float y, float z, const btQuaternion& r = btQuaternion::getIdentity()) {
    return btTransform(r, btVector3(x, y, z));
}

// Takes degrees, while btQuaternion expects radians.
btQuaternion AboutY(float degrees) {
    return btQuaternion(btVector3(0, 1, 0), degrees * SIMD_PI / 180.0f);
}

// The shapes are held by shared_ptr because GoogleTest copies the parameters; the copies then
// share one shape, which lives as long as the last of them.
struct OverlapCase {
    const char* name;
    std::shared_ptr<btCollisionShape> a;
    btTransform poseA;
    std::shared_ptr<btCollisionShape> b;
    btTransform poseB;
    bool overlap;
};
void PrintTo(const OverlapCase& c, std::ostream* os) {
    *os << c.name;
}

std::shared_ptr<btCollisionShape> Sphere(float r) {
    return std::make_shared<btSphereShape>(r);
}
// Takes half extents: Box(1, 1, 1) is 2 m wide on each axis.
std::shared_ptr<btCollisionShape> Box(float hx, float hy, float hz) {
    return std::make_shared<btBoxShape>(btVector3(hx, hy, hz));  // default margin, inside
}
// straight is the distance between the centres of the two round ends, so the whole length is
// straight + 2 * r. A capsule with r 0.5 and straight 2 reaches 1.5 from its centre; placed at y =
// 2.01 it ends at 0.51, just above a box whose top is at 0.5.
std::shared_ptr<btCollisionShape> CapsuleX(float r, float straight) {
    return std::make_shared<btCapsuleShapeX>(r, straight);
}
std::shared_ptr<btCollisionShape> CapsuleY(float r, float straight) {
    return std::make_shared<btCapsuleShape>(r, straight);
}

class ShapeOverlapCaseTest : public testing::TestWithParam<OverlapCase> {};

// Swapping the arguments matters because the two shapes may be of different kinds, and the answer
// must not depend on which comes first. In the table, a box turned 45 degrees reaches 1.4142 from
// its centre, so two such edges meet at 2.8284: the case at 2.9284 leaves a gap of 0.1 and the one
// at 2.7284 overlaps by 0.1.
TEST_P(ShapeOverlapCaseTest, AnswersBothWays) {
    const OverlapCase& c = GetParam();
    EXPECT_EQ(ShapesOverlap(*c.a, c.poseA, *c.b, c.poseB), c.overlap);
    EXPECT_EQ(ShapesOverlap(*c.b, c.poseB, *c.a, c.poseA), c.overlap);
}

// Boxes are full size (Bullet keeps their margin inside), corners and edges sharp.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeOverlapCaseTest,
    testing::Values(
        OverlapCase{"SpheresApart", Sphere(1), At(0, 0, 0), Sphere(1), At(2.01f, 0, 0), false},
        OverlapCase{"SpheresTouching", Sphere(1), At(0, 0, 0), Sphere(1), At(2, 0, 0), true},
        OverlapCase{"SphereInsideSphere", Sphere(3), At(0, 0, 0), Sphere(0.1f), At(1, 1, 0), true},
        OverlapCase{"SphereOnBoxFace", Sphere(0.5f), At(1.49f, 0, 0), Box(1, 1, 1), At(0, 0, 0),
                    true},
        // 0.35 from the corner along each axis: 0.606 away, so a 0.6 sphere misses and a 0.61
        // one reaches (a box rounded by its 0.04 margin would be missed by both).
        OverlapCase{"SphereMissesBoxCorner", Sphere(0.6f), At(1.35f, 1.35f, 1.35f), Box(1, 1, 1),
                    At(0, 0, 0), false},
        OverlapCase{"SphereReachesBoxCorner", Sphere(0.61f), At(1.35f, 1.35f, 1.35f), Box(1, 1, 1),
                    At(0, 0, 0), true},
        OverlapCase{"SphereDeepInBox", Sphere(0.1f), At(0.2f, 0, 0), Box(1, 1, 1), At(0, 0, 0),
                    true},
        OverlapCase{"SphereByTurnedBox", Sphere(0.5f), At(1.8f, 0, 0), Box(1, 1, 1),
                    At(0, 0, 0, AboutY(45)), true},  // the corner reaches out to 1.414
        OverlapCase{"BoxesApartOnAFaceAxis", Box(1, 1, 1), At(0, 0, 0), Box(1, 1, 1),
                    At(2.01f, 0, 0), false},
        OverlapCase{"BoxesFaceToFace", Box(1, 1, 1), At(0, 0, 0), Box(1, 1, 1), At(2, 0.5f, 0),
                    true},
        // One box turned 45 degrees about z with an edge up, one above it turned about x with an
        // edge down: the edges cross, and only the axis across both edges (y) separates them.
        OverlapCase{"BoxesApartOnlyOnAnEdgeAxis", Box(1, 1, 1),
                    At(0, 0, 0, btQuaternion(btVector3(0, 0, 1), SIMD_PI / 4)), Box(1, 1, 1),
                    At(0, 2.9284f, 0, btQuaternion(btVector3(1, 0, 0), SIMD_PI / 4)), false},
        OverlapCase{"BoxesEdgesCrossing", Box(1, 1, 1),
                    At(0, 0, 0, btQuaternion(btVector3(0, 0, 1), SIMD_PI / 4)), Box(1, 1, 1),
                    At(0, 2.7284f, 0, btQuaternion(btVector3(1, 0, 0), SIMD_PI / 4)), true},
        OverlapCase{"CapsuleEndAboveBox", CapsuleY(0.5f, 2), At(0, 2.01f, 0), Box(1, 0.5f, 1),
                    At(0, 0, 0), false},
        OverlapCase{"CapsuleEndOnBox", CapsuleY(0.5f, 2), At(0, 1.99f, 0), Box(1, 0.5f, 1),
                    At(0, 0, 0), true},
        // A lying capsule along a box edge, its axis 0.2 m out from the edge diagonally.
        OverlapCase{"CapsuleAlongBoxEdgeTouching", CapsuleX(0.25f, 4), At(0, 1.1414f, 1.1414f),
                    Box(1, 1, 1), At(0, 0, 0), true},
        OverlapCase{"CapsuleAlongBoxEdgeMissing", CapsuleX(0.15f, 4), At(0, 1.1414f, 1.1414f),
                    Box(1, 1, 1), At(0, 0, 0), false},
        OverlapCase{"CapsuleThroughBox", CapsuleX(0.1f, 10), At(0, 0, 0), Box(1, 1, 1), At(0, 0, 0),
                    true},
        OverlapCase{"CapsulesCrossingApart", CapsuleX(0.5f, 4), At(0, 0, 0), CapsuleY(0.5f, 4),
                    At(0, 0, 1.01f), false},
        OverlapCase{"CapsulesCrossingTouching", CapsuleX(0.5f, 4), At(0, 0, 0), CapsuleY(0.5f, 4),
                    At(0, 0, 0.99f), true},
        OverlapCase{"CapsuleAndSphereBeyondItsEnd", CapsuleY(0.5f, 2), At(0, 0, 0), Sphere(0.5f),
                    At(0, 1.99f, 0), true},
        OverlapCase{"CylinderThroughGjk", std::make_shared<btCylinderShape>(btVector3(1, 1, 1)),
                    At(0, 0, 0), Sphere(0.5f), At(1.4f, 0, 0), true},
        OverlapCase{"CylinderThroughGjkApart",
                    std::make_shared<btCylinderShape>(btVector3(1, 1, 1)), At(0, 0, 0),
                    Sphere(0.5f), At(1.5f, 1.5f, 0), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShapeOverlapTest, CompoundAndEmptyShapesNeverOverlapHere) {
    btCompoundShape compound;
    btSphereShape sphere(1);
    // The compound stores only a pointer to the child, so the sphere has to stay alive while the
    // compound is used.
    compound.addChildShape(btTransform::getIdentity(), &sphere);
    btEmptyShape empty;
    // The child sphere lies exactly on the other sphere, and the answer is still false: a compound
    // is not opened up here, so a caller has to test its children one by one.
    EXPECT_FALSE(ShapesOverlap(compound, At(0, 0, 0), sphere, At(0, 0, 0)));
    EXPECT_FALSE(ShapesOverlap(sphere, At(0, 0, 0), empty, At(0, 0, 0)));
}

// Bullet's own collision detection (what trigger pairs used to go through) as the reference, on
// random shapes and poses: both must agree wherever Bullet's answer is clear of the surface.
// Boxes get a tiny margin so that Bullet's rounding of their edges does not blur the answer.
TEST(ShapeOverlapTest, AgreesWithBulletsContactTestOnRandomPoses) {
    // Each of these keeps pointers to the ones declared before it, so the order of declaration
    // also gives the right order of destruction.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    // The fixed seed repeats the same sequence on each run, so a failing case can be found again
    // by its kinds and number. Distributions and the evaluation order of arguments may differ
    // between toolchains, which is why the totals at the end are checked as bounds and not as
    // exact counts.
    std::mt19937 random(20261223);
    auto uniform = [&](float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(random);
    };
    // Kinds 0 to 4 are sphere, box and the capsules along x, y and z. The loops below must stay
    // within this range, as any other number also gives a z capsule.
    auto makeShape = [&](int kind) -> std::unique_ptr<btConvexShape> {
        switch (kind) {
            case 0:
                return std::make_unique<btSphereShape>(uniform(0.2f, 1.5f));
            case 1: {
                auto box = std::make_unique<btBoxShape>(
                    btVector3(uniform(0.2f, 1.5f), uniform(0.2f, 1.5f), uniform(0.2f, 1.5f)));
                // Changing the margin keeps the full size of the box; only the rounding of its
                // edges shrinks.
                box->setMargin(0.001f);
                return box;
            }
            case 2:
                return std::make_unique<btCapsuleShapeX>(uniform(0.2f, 1.0f), uniform(0, 3));
            case 3:
                return std::make_unique<btCapsuleShape>(uniform(0.2f, 1.0f), uniform(0, 3));
            default:
                return std::make_unique<btCapsuleShapeZ>(uniform(0.2f, 1.0f), uniform(0, 3));
        }
    };
    auto randomPose = [&] {
        btQuaternion r(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        // Four values near zero would give a length too small to divide by in normalize, so such a
        // draw becomes no rotation.
        if (r.length2() < 1e-4f) r = btQuaternion::getIdentity();
        r.normalize();
        return btTransform(
            r, btVector3(uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f), uniform(-1.5f, 1.5f)));
    };
    // Keeps the smallest signed distance over all contact points Bullet reports for a pair.
    // Negative means the shapes penetrate.
    struct Deepest : btCollisionWorld::ContactResultCallback {
        // Stays at this huge value when Bullet reports no contact at all, which then counts as
        // clearly apart: it passes the closeness check below and gives an expected answer of
        // false.
        btScalar distance = BT_LARGE_FLOAT;
        btScalar addSingleResult(btManifoldPoint& p, const btCollisionObjectWrapper*, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
            distance = std::min(distance, p.getDistance());
            return 0;
        }
    };
    int compared = 0, overlapping = 0;
    for (int kindA = 0; kindA < 5; ++kindA)
        for (int kindB = 0; kindB < 5; ++kindB)
            for (int n = 0; n < 120; ++n) {
                // Declared before the collision objects, which hold only raw pointers to the
                // shapes, so the shapes are destroyed after them.
                std::unique_ptr<btConvexShape> a = makeShape(kindA), b = makeShape(kindB);
                btCollisionObject oa, ob;
                oa.setCollisionShape(a.get());
                ob.setCollisionShape(b.get());
                oa.setWorldTransform(randomPose());
                ob.setWorldTransform(randomPose());
                Deepest bullet;
                // Tests the two objects directly; they are never added to the world, so there is
                // nothing to remove between rounds.
                world.contactPairTest(&oa, &ob, bullet);
                // Within 1 cm of touching, the box margin and rounding could tip the answer either
                // way, so such pairs are not compared.
                if (std::abs(bullet.distance) < 0.01f) continue;  // too close to call
                const bool expected = bullet.distance < 0;
                ++compared;
                overlapping += expected;
                EXPECT_EQ(ShapesOverlap(*a, oa.getWorldTransform(), *b, ob.getWorldTransform()),
                          expected)
                    << "shapes " << kindA << " and " << kindB << ", case " << n
                    << ", Bullet's distance " << bullet.distance;
            }
    // The loops make 5 * 5 * 120 = 3000 pairs, so fewer than 500 may be skipped as too close.
    // Without this bound the test could pass while comparing almost nothing.
    EXPECT_GT(compared, 2500);
    // Together with the next line this keeps the share of overlapping pairs between one and two
    // thirds, so a function that gave one constant answer could not agree by luck.
    EXPECT_GT(overlapping, compared / 3);  // the poses do exercise both answers
    EXPECT_LT(overlapping, compared * 2 / 3);
}

}  // namespace
