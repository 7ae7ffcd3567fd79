/*
 * Checks that an object's world placement keeps up with its ancestors, once through the transform
 * stamp and once through position(). Both tests build a small hierarchy in a world of their own
 * and change it step by step. The steps are not independent: each starts from the parents and
 * values the earlier ones left, so moving one changes what the later ones prove.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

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
    // Compares with the stamp of the previous call and then makes the new one the base, so a
    // result covers just the steps since that call.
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
    // One check covers these four steps, so a single one that raised the stamp would fail it.
    root.SetPosition({9, 9, 9});  // no longer an ancestor
    child.SetLayer(3);
    child.SetName("renamed");
    child.SetLocalPosition({Vec3(std::nanf(""))});  // refused
    EXPECT_FALSE(grew());
    other.SetPosition({0, 1, 0});
    EXPECT_TRUE(grew());
}

// position() is remembered under a parent; each change along the chain must show at once.
TEST(TransformStampTest, TheRememberedPositionFollowsEveryChangeAlongTheChain) {
    TestWorld world;
    SceneObject& root = world.Create("root");
    SceneObject& mid = world.Create("mid", &root);
    SceneObject& leaf = world.Create("leaf", &mid);
    SceneObject& other = world.Create("other");
    leaf.SetLocalPosition({1, 2, 3});
    other.SetPosition({-4, 0, 1});
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"own position", [&] { leaf.SetLocalPosition({3, 0, -1}); }},
        {"parent rotation", [&] { mid.SetLocalRotation(glm::angleAxis(0.7f, Vec3(0, 1, 0))); }},
        {"grandparent scale", [&] { root.SetLocalScale({2, 1, 3}); }},
        {"grandparent position", [&] { root.SetPosition({5, 1, -2}); }},
        {"parent moved under another", [&] { mid.SetParent(&other, false); }},
        {"new grandparent moved", [&] { other.SetLocalPosition({0, 7, 0}); }},
        {"moved to the root, local kept", [&] { leaf.SetParent(&root, false); }},
        {"own rotation (no move)", [&] { leaf.SetLocalRotation(glm::angleAxis(1.0f, Vec3(1, 0, 0))); }},
        {"made a root", [&] { leaf.SetParent(nullptr, false); }},
        {"back under a scaled parent", [&] { leaf.SetParent(&mid, true); }},
    };
    for (const auto& [what, change] : changes) {
        (void)leaf.position();  // remembered before the change
        change();
        // Worked out from the parent's transform without asking leaf.position(). After "made a
        // root", for example, the local {3, 0, -1} was kept, so position() must equal exactly
        // that.
        const Vec3 fresh =
            leaf.parent() ? leaf.parent()->TransformPoint(leaf.localPosition()) : leaf.localPosition();
        EXPECT_EQ(leaf.position(), fresh) << what;
    }
}

}  // namespace
