#include <gtest/gtest.h>

#include "support/TestWorld.h"

using namespace ps;
using namespace ps::test;

namespace {

// The stamp moves on with every change that can move an object in the world, its own or an
// ancestor's, and with nothing else.
TEST(TransformStampTest, GrowsWithOwnAndAncestorChangesOnly) {
    TestWorld world;
    SceneObject& root = world.Create("root");
    SceneObject& child = world.Create("child", &root);
    SceneObject& other = world.Create("other");
    std::uint64_t last = child.transformStamp();
    auto grew = [&] {
        const std::uint64_t now = child.transformStamp();
        const bool moved = now > last;
        last = now;
        return moved;
    };
    child.SetLocalPosition({1, 0, 0});
    EXPECT_TRUE(grew());
    root.SetRotation(glm::angleAxis(1.0f, Vec3(0, 1, 0)));
    EXPECT_TRUE(grew());
    root.SetLocalScale(Vec3(2.0f));
    EXPECT_TRUE(grew());
    child.SetParent(&other, /*keepWorld=*/true);
    EXPECT_TRUE(grew());
    root.SetPosition({9, 9, 9});  // no longer an ancestor
    child.SetLayer(3);
    child.SetName("renamed");
    child.SetLocalPosition({Vec3(std::nanf(""))});  // refused
    EXPECT_FALSE(grew());
    other.SetPosition({0, 1, 0});
    EXPECT_TRUE(grew());
}

}  // namespace
