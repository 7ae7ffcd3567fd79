#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "camera/CameraFollow.h"
#include "camera/RegisterCameraTypes.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/Engine.h"
#include "support/TestWorld.h"

using namespace ps;

namespace {

const Vec3 kStart{0.0f, 12.0f, -10.0f};
const Vec3 kWide{0.0f, 19.7f, -22.5f};
const Vec3 kWin{0.0f, 6.0f, -7.4f};

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraFollowTest : public testing::Test {
protected:
    CameraFollowTest() {
        RegisterRenderTypes();
        RegisterCameraTypes();
        player = &world.Create("Player");
        player->SetTag("Player");
        player->SetPosition({1.0f, 0.0f, 2.0f});
        rig = &world.Create("Rig");
        SceneObject& o = world.Create("Camera", rig);
        o.SetActive(false);
        follow = &o.AddComponent<CameraFollow>();
        follow->_offset = kStart;
        follow->_smoothSpeed = 5.0f;
    }
    CameraFollow& Begin(FollowUpdateType phase = FollowUpdateType::PhysicsStep) {
        follow->updateType = phase;
        follow->object().SetActive(true);
        world.Step();
        return *follow;
    }
    // Seconds of game time since the move was started (frames of 1/60 s).
    void RunTo(double seconds) { world.StepSeconds(seconds - elapsed), elapsed = seconds; }
    // Where between the start and the wide shot the offset is (0 at the start, 1 wide).
    float WideFraction() const { return (follow->_offset.y - kStart.y) / (kWide.y - kStart.y); }

    test::TestWorld world;
    SceneObject* player = nullptr;
    SceneObject* rig = nullptr;
    CameraFollow* follow = nullptr;
    double elapsed = 0.0;
};

TEST_F(CameraFollowTest, AutoTargetsThePlayerAndCapturesTheStartOffset) {
    Begin();
    EXPECT_EQ(follow->Target(), player);
    EXPECT_EQ(follow->targetRigidbody(), nullptr);
    ExpectNear(follow->startOffset(), kStart);
    world.StepSeconds(3.0);  // the physics-step follow converges on target + offset
    ExpectNear(follow->object().position(), player->position() + kStart, 1e-3f);
    EXPECT_EQ(follow->object().rotation(), Quat(1, 0, 0, 0));  // never turns

    // Missing or inactive target: the object tagged "Player" is picked again at the next update.
    player->SetActive(false);
    SceneObject& second = world.Create("Second");
    second.SetTag("Player");
    world.Step(2);
    EXPECT_EQ(follow->Target(), &second);
    world.engine().Destroy(second);  // a freed target is let go of, never dangled
    world.Step();
    EXPECT_EQ(follow->Target(), nullptr);
}

TEST_F(CameraFollowTest, SmoothingFactorIsSpeedTimesDeltaClampedAtOne) {
    Begin(FollowUpdateType::Manual);
    const Vec3 desired = player->position() + kStart;
    follow->object().SetPosition(Vec3(0.0f));
    world.Step(5);  // the manual phase does not move by itself
    ExpectNear(follow->object().position(), Vec3(0.0f));
    follow->ManualUpdate(0.1f);  // 5 * 0.1 = half way
    ExpectNear(follow->object().position(), desired * 0.5f);
    follow->ManualUpdate(0.5f);  // 2.5: clamped, straight to target + offset
    ExpectNear(follow->object().position(), desired, 1e-5f);
    follow->ManualUpdate(-1.0f);  // clamped at 0
    ExpectNear(follow->object().position(), desired, 1e-5f);
}

TEST_F(CameraFollowTest, LateTickPhaseUsesTheFrameDelta) {
    follow->_smoothSpeed = 60.0f;  // 60 * 1/60 = 1: one frame reaches the goal
    Begin(FollowUpdateType::LateTick);
    player->SetPosition({4.0f, 1.0f, 0.0f});
    world.Step();
    ExpectNear(follow->object().position(), Vec3(4.0f, 1.0f, 0.0f) + kStart, 1e-4f);
}

TEST_F(CameraFollowTest, UltimateAnimGoesOutHoldsAndComesBack) {
    struct Case {
        float returnDelay;
        double outEnd, backStart;  // seconds after the call
    };
    // 5: back at 5; 0 (and negative): _returnDelay 0.5 after the move out; 0.5: hold of -0.5
    // runs the return at once after the move out.
    for (const Case& c : {Case{5.0f, 1.0, 5.0}, Case{0.0f, 1.0, 1.5}, Case{-2.0f, 1.0, 1.5}, Case{0.5f, 1.0, 1.0}}) {
        SCOPED_TRACE(c.returnDelay);
        follow->_offset = kStart;
        Begin();
        elapsed = 0.0;
        follow->UltimateAnim(c.returnDelay);
        RunTo(0.5);
        EXPECT_NEAR(WideFraction(), 0.5f, 0.04f);
        if (c.backStart > c.outEnd + 0.1) {
            RunTo(c.outEnd + 0.05);
            EXPECT_NEAR(WideFraction(), 1.0f, 1e-4f);
            RunTo(c.backStart - 0.05);
            EXPECT_NEAR(WideFraction(), 1.0f, 1e-4f);  // held
        } else {
            RunTo(c.outEnd + 0.05);  // no hold: already on the way back
            EXPECT_LT(WideFraction(), 1.0f);
            EXPECT_GT(WideFraction(), 0.9f);
        }
        RunTo(c.backStart + 0.5);
        EXPECT_NEAR(WideFraction(), 0.5f, 0.06f);
        RunTo(c.backStart + 1.1);
        ExpectNear(follow->_offset, kStart, 1e-4f);
        world.engine().Destroy(follow->object());
        world.Step();
        SceneObject& o = world.Create("Camera", rig);
        o.SetActive(false);
        follow = &o.AddComponent<CameraFollow>();
        follow->_offset = kStart;
        follow->_smoothSpeed = 5.0f;
    }
}

TEST_F(CameraFollowTest, WinDuringAPendingReturnStillReturnsWhenDue) {
    Begin();
    follow->UltimateAnim(5.0f);
    RunTo(2.0);
    follow->WinAnim();
    RunTo(3.6);
    ExpectNear(follow->_offset, kWin, 1e-4f);
    EXPECT_TRUE(follow->IsInvoking("ToStartPos"));
    RunTo(6.1);
    ExpectNear(follow->_offset, kStart, 1e-4f);

    follow->JumpTrapAnim();  // out 1 s, hold _returnDelay 0.5, back 1 s
    elapsed = 0.0;
    RunTo(1.4);
    EXPECT_NEAR(WideFraction(), 1.0f, 1e-4f);
    RunTo(2.6);
    ExpectNear(follow->_offset, kStart, 1e-4f);
}

TEST_F(CameraFollowTest, TargetAtMinusFiveIsKeptBelowItIsLetGo) {
    follow->autoTargetPlayer = false;  // otherwise the player would be picked again
    follow->target = player;
    Begin();
    player->SetPosition({0.0f, -5.0f, 0.0f});
    world.Step();
    EXPECT_EQ(follow->Target(), player);
    EXPECT_EQ(follow->object().parent(), rig);
    player->SetPosition({0.0f, -5.01f, 0.0f});
    world.Step();
    EXPECT_EQ(follow->Target(), nullptr);
    EXPECT_EQ(follow->object().parent(), nullptr);
    const Vec3 resting = follow->object().position();
    world.Step(10);  // no target: the camera stays where it is
    ExpectNear(follow->object().position(), resting, 0.0f);
}

TEST(FollowCameraPrefab, LoadsTaggedAndLookingDown) {
    test::TestWorld world;
    RegisterRenderTypes();
    RegisterCameraTypes();
    std::ifstream in(PROPSTORM_ASSET_DIR "/prefabs/FollowCamera.json");
    std::stringstream text;
    text << in.rdbuf();
    world.assets().Write("prefabs/FollowCamera.json", text.str());
    auto prefab = world.engine().prefabs().Load("FollowCamera");
    ASSERT_TRUE(prefab.has_value()) << prefab.error();

    SceneObject& player = world.Create("Player");
    player.SetTag("Player");
    SceneObject& camera = world.engine().Instantiate(**prefab);
    world.Step();
    EXPECT_TRUE(camera.CompareTag("MainCamera"));
    EXPECT_EQ(Camera::Main(world.engine()), camera.GetComponent<Camera>());
    auto* follow = camera.GetComponent<CameraFollow>();
    ASSERT_NE(follow, nullptr);
    EXPECT_EQ(follow->Target(), &player);
    EXPECT_FLOAT_EQ(follow->_smoothSpeed, 5.0f);
    ExpectNear(follow->startOffset(), kStart);
    const Vec3 forward = camera.rotation() * Vec3(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(glm::degrees(std::asin(-forward.y)), 50.0f, 0.01f);
}

}  // namespace
