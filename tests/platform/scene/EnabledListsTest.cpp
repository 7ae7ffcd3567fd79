// The engine's lists of enabled components of a type: they follow enabling, disabling, objects
// switched off and freed components, in a fixed order, and start from what is already enabled.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "platform/render/MeshRenderer.h"
#include "support/Recorder.h"
#include "support/TestWorld.h"

using namespace ps;
using ps::test::Recorder;
using testing::ElementsAre;

namespace {

TEST(EnabledLists, FollowEnablingDisablingAndFreeingInEnableOrder) {
    Recorder::Register();
    test::TestWorld world;
    Lifecycle& lifecycle = world.engine().lifecycle();
    auto& a = world.Add<Recorder>("A");
    auto& b = world.Add<Recorder>("B");
    auto& off = world.Add<Recorder>("Off");
    off.SetEnabled(false);
    world.Add<MeshRenderer>("Mesh");
    // Asked for late: starts from the enabled ones, of that type only.
    const std::vector<Recorder*>& list = lifecycle.Enabled<Recorder>();
    EXPECT_THAT(list, ElementsAre(&a, &b));
    EXPECT_EQ(lifecycle.Enabled<MeshRenderer>().size(), 1u);

    auto& c = world.Add<Recorder>("C");
    a.SetEnabled(false);
    a.SetEnabled(true);
    EXPECT_THAT(list, ElementsAre(&b, &c, &a));  // re-enabled goes last
    b.object().SetActive(false);
    EXPECT_THAT(list, ElementsAre(&c, &a));
    SceneObject& parent = world.Create("Parent");
    c.object().SetParent(&parent);
    world.engine().Destroy(parent);  // takes C with it
    world.Step();
    EXPECT_THAT(list, ElementsAre(&a));
    b.object().SetActive(true);
    off.SetEnabled(true);
    EXPECT_THAT(list, ElementsAre(&a, &b, &off));
}

}  // namespace
