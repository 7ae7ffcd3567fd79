// The shipped game camera frames the player's fighter big enough to read and above the stick,
// at the portrait and landscape sizes players meet: the fighter's feet and head projected
// through the real camera once it has settled behind the player at the start of level 1, and no
// empty background between the arena and the stick.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "game/RegisterGameTypes.h"
#include "platform/core/Device.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Ui.h"
#include "support/TestWorld.h"

namespace ps {
namespace {

struct Shape {
    int width, height;
    float minFighterPx;  // the fighter's height on screen
};

TEST(FramingTest, TheFighterIsTallEnoughAndSitsAboveTheStick) {
    for (const Shape shape : {Shape{540, 960, 60.0f}, Shape{960, 540, 60.0f}, Shape{1280, 720, 80.0f}}) {
        SCOPED_TRACE(testing::Message() << shape.width << "x" << shape.height);
        test::TestWorld world;
        RegisterGameTypes();
        std::filesystem::copy(PROPSTORM_ASSET_DIR, world.assets().path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        Ui::Install(world.engine());
        Device::SetScreen(shape.width, shape.height, 160.0f);
        world.engine().LoadScene("Game");
        world.Step(90);  // the camera catches up with the player during the countdown
        ASSERT_FALSE(world.engine().fatalError());
        const Camera* camera = Camera::Main(world.engine());
        const SceneObject* player = world.engine().FindObject("You");
        ASSERT_TRUE(camera && player);
        const Vec3 feet = camera->WorldToScreenPoint(player->position());
        const Vec3 head = camera->WorldToScreenPoint(player->position() + Vec3(0, 1.75f, 0));
        const float tall = feet.y - head.y;
        RecordProperty("fighter_px_" + std::to_string(shape.width) + "x" + std::to_string(shape.height),
                       std::to_string(tall));
        std::printf("fighter at %dx%d: %.0f px tall, feet at %.0f%% of the height\n", shape.width,
                    shape.height, tall, 100.0f * feet.y / shape.height);
        EXPECT_GE(tall, shape.minFighterPx);
        // Above the stick's band (the bottom third) with room to spare, and not off the top.
        EXPECT_LT(feet.y, shape.height * 0.6f);
        EXPECT_GT(head.y, shape.height * 0.1f);
        EXPECT_NEAR(feet.x, shape.width * 0.5f, 1.0f);
        // The player starts near the arena's near edge: the floor still reaches the stick's band
        // (the ground seen there is no further back than the edge's margin past the floor).
        const Ray ray = camera->ScreenPointToRay(Vec3(shape.width * 0.5f, shape.height * 0.67f, 0.0f));
        ASSERT_LT(ray.direction.y, 0.0f);
        const Vec3 ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
        float nearEdge = 1e9f;
        for (MeshRenderer* r : world.engine().FindAll<MeshRenderer>())
            if (r->mesh == MeshKind::Plane)
                nearEdge = std::min(nearEdge, r->object().position().z - 5.0f * r->object().lossyScale().z);
        EXPECT_GE(ground.z, nearEdge - 0.35f);
    }
}

}  // namespace
}  // namespace ps
