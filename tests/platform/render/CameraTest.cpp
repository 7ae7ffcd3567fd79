// Camera projection: pixels with a top-left origin, depth in metres, points behind the camera,
// the ray back through a pixel, and which camera counts as the main one.
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Device.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "support/TestWorld.h"

namespace ps {
namespace {

class CameraTest : public ::testing::Test {
protected:
    // The screen size is static state of Device and one test changes it, so it is set again before
    // each test. The render types are registered so that scene JSON can name "Camera".
    void SetUp() override {
        RegisterRenderTypes();
        Device::SetScreen(540, 960, 160.0f);
        // At the origin looking along +Z (the object's forward), up +Y.
        camera = &world.Add<Camera>("Cam");
        // The angle spans the full height of the view, so the visible half height uses 30 degrees.
        camera->fieldOfView = 60.0f;
    }
    test::TestWorld world;
    // Refers to a component that lives in `world`; it dangles once that component is destroyed, as
    // one test below does.
    Camera* camera = nullptr;
};

TEST_F(CameraTest, WorldToScreenUsesPixelsFromTheTopLeftAndDepthInMetres) {
    // 5 * tan(30°) is about 2.89 m.
    const float halfHeight = 5.0f * std::tan(glm::radians(30.0f));  // visible half height at 5 m
    // The width follows from the aspect ratio: 2.89 * 540 / 960 is about 1.62 m.
    const float halfWidth = halfHeight * 540.0f / 960.0f;
    struct Case {
        Vec3 world;
        // x and y are pixels, z is the depth in metres.
        Vec3 screen;
    } cases[] = {
        {{0, 0, 5}, {270, 480, 5}},
        {{0, halfHeight, 5}, {270, 0, 5}},  // top edge is y = 0
        {{0, -halfHeight, 5}, {270, 960, 5}},
        {{-halfWidth, 0, 5}, {540, 480, 5}},  // camera looks along +Z: -X is on the right
        {{halfWidth, halfHeight, 5}, {0, 0, 5}},
    };
    for (const auto& c : cases) {
        const Vec3 s = camera->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 0.01f) << c.world.x << "," << c.world.y;
        EXPECT_NEAR(s.y, c.screen.y, 0.01f) << c.world.x << "," << c.world.y;
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
    }
}

TEST_F(CameraTest, PointsBehindHaveNegativeDepthAndStayOnTheirSide) {
    const Vec3 front = camera->WorldToScreenPoint({1, 1, 4});
    // Both points have the same x and y and opposite depths. Dividing by the signed depth would
    // mirror the one behind through the screen centre; it must land on the same pixel as the one
    // in front, with only the sign of z telling them apart.
    const Vec3 behind = camera->WorldToScreenPoint({1, 1, -4});
    EXPECT_NEAR(behind.z, -4.0f, 1e-4f);
    EXPECT_NEAR(behind.x, front.x, 0.01f);
    EXPECT_NEAR(behind.y, front.y, 0.01f);
    // At depth zero the perspective division has no meaningful result, so the test asks only for
    // finite numbers.
    const Vec3 inPlane = camera->WorldToScreenPoint({1, 0, 0});
    EXPECT_TRUE(IsFinite(inPlane));
}

TEST_F(CameraTest, FollowsTheObjectTransformAndTheScreenSize) {
    camera->object().SetPosition({0, 10, -10});
    // From 10 up and 10 back, a pitch of 45 degrees aims straight at the origin, which must appear
    // at the screen centre at a depth of sqrt(10² + 10²), about 14.14.
    camera->object().SetRotation(EulerDegrees({45, 0, 0}));  // pitched down towards the origin
    Vec3 s = camera->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(s.x, 270.0f, 0.01f);
    EXPECT_NEAR(s.y, 480.0f, 0.01f);
    EXPECT_NEAR(s.z, std::sqrt(200.0f), 1e-3f);
    // No frame is stepped after the resize: the projection must use the new size at once, moving
    // the centre to (500, 250).
    Device::SetScreen(1000, 500, 160.0f);
    s = camera->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(s.x, 500.0f, 0.01f);
    EXPECT_NEAR(s.y, 250.0f, 0.01f);
}

TEST_F(CameraTest, ScreenPointToRayRoundTrips) {
    camera->object().SetPosition({2, 6, -8});
    camera->object().SetRotation(EulerDegrees({35, 20, 0}));
    // The pixels include the top-left corner and the centre, with others towards the edges, so an
    // error in either axis shows up.
    for (Vec3 pixel : {Vec3(0, 0, 0), Vec3(270, 480, 0), Vec3(500, 100, 0), Vec3(13, 900, 0)}) {
        const Ray ray = camera->ScreenPointToRay(pixel);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-4f);
        // The ray starts on the near plane. Its distance is measured along the camera's forward
        // direction; measured along the ray it would be longer for pixels off the centre.
        EXPECT_NEAR(glm::dot(ray.origin - camera->object().position(), camera->object().forward()),
                    camera->nearClipPlane, 1e-3f);
        // Every point of the ray covers the same pixel, so the distance of 7 is arbitrary.
        const Vec3 back = camera->WorldToScreenPoint(ray.GetPoint(7.0f));
        EXPECT_NEAR(back.x, pixel.x, 0.05f);
        EXPECT_NEAR(back.y, pixel.y, 0.05f);
    }
}

TEST_F(CameraTest, AbsurdSettingsStillProjectFinitely) {
    // A NaN angle, a negative near plane and a far plane of zero would each spoil a projection
    // matrix built from them directly.
    camera->fieldOfView = std::nanf("");
    camera->nearClipPlane = -1.0f;
    camera->farClipPlane = 0.0f;
    EXPECT_TRUE(IsFinite(camera->WorldToScreenPoint({0.5f, 0.2f, 3.0f})));
    EXPECT_TRUE(IsFinite(camera->ScreenPointToRay({10, 10, 0}).direction));
}

TEST_F(CameraTest, MainPrefersAnEnabledCameraTaggedMainCamera) {
    Camera& second = world.Add<Camera>("Second");
    Camera& tagged = world.Add<Camera>("Tagged");
    world.Step();
    EXPECT_EQ(Camera::Main(world.engine()), camera);  // no tag: first camera
    // From here on no frame is stepped, so each change of tag, enabled flag or active state must
    // show in the next call.
    tagged.object().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(world.engine()), &tagged);
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::Main(world.engine()), camera);
    // An enabled camera on an inactive object does not count either, so the choice moves on to the
    // next one.
    camera->object().SetActive(false);
    EXPECT_EQ(Camera::Main(world.engine()), &second);
    second.SetEnabled(false);
    EXPECT_EQ(Camera::Main(world.engine()), nullptr);
}

// Camera::Main answers from the cameras that are enabled; the walk over the loaded scenes is the
// rule it must keep. Every change that can alter the answer is made here in turn, and after each
// the answer is compared with the walk's (taken before and after the frame's end).
TEST_F(CameraTest, MainAgreesWithTheSceneWalkThroughEveryChange) {
    Engine& engine = world.engine();
    // The first active camera with the tag wins at once; without one, the first active camera in
    // scene order is the answer, or null when there is none.
    const auto walk = [&]() -> Camera* {
        Camera* first = nullptr;
        for (Camera* c : engine.FindAll<Camera>()) {
            if (!c->IsActiveAndEnabled()) continue;
            if (c->object().CompareTag("MainCamera")) return c;
            if (!first) first = c;
        }
        return first;
    };
    SceneObject& rig = world.Create("Rig");
    // This camera sits below Rig, so moving or destroying Rig affects it without touching its own
    // object.
    Camera& second = world.Create("Second", &rig).AddComponent<Camera>();
    Camera& third = world.Add<Camera>("Third");
    SceneObject& kept = world.Create("Kept");
    world.Step();
    struct Change {
        const char* what;
        // The changes run in the order listed and build on each other, so moving one alters what
        // the later ones test. `camera`, `second`, `third` and `rig` must not be used by entries
        // after the one that destroys them.
        std::function<void()> make;
    } changes[] = {
        {"nothing", [] {}},
        {"first moved behind the others", [&] { camera->object().SetSiblingIndex(3); }},
        {"two tagged, the later one in the tree",
         [&] {
             // Third gets its tag first although Second's parent was created earlier, so an answer
             // that follows the order of tagging would differ from the walk's.
             third.object().SetTag("MainCamera");
             second.object().SetTag("MainCamera");
         }},
        {"the earlier tagged one's parent moved last", [&] { rig.SetSiblingIndex(3); }},
        {"a tagged camera destroyed (skipped before it is freed)",
         [&] { engine.Destroy(third.object()); }},
        {"a tagged camera's parent destroyed", [&] { engine.Destroy(rig); }},
        {"a camera component destroyed", [&] { engine.Destroy(*camera); }},
        {"none left", [] {}},
        {"one kept across loads",
         [&] {
             // No camera is left at this point, so this one must be picked up when it is added to
             // an existing object.
             kept.AddComponent<Camera>();
             engine.KeepAcrossLoads(kept);
         }},
        {"the scene loaded again with its own camera",
         [&] {
             world.LoadScene(
                 "S", R"({"objects": [{"name": "Cam", "components": [{"type": "Camera"}]}]})");
         }},
        {"the scene's camera tagged", [&] { engine.FindObject("Cam")->SetTag("MainCamera"); }},
        {"the tagged one deactivated", [&] { engine.FindObject("Cam")->SetActive(false); }},
        {"the kept one disabled", [&] { kept.GetComponent<Camera>()->SetEnabled(false); }},
    };
    for (const Change& change : changes) {
        change.make();
        // Checked before the frame ends, when destroyed objects may still be waiting to be freed,
        // and once more after the step.
        EXPECT_EQ(Camera::Main(engine), walk()) << change.what;
        world.Step();
        EXPECT_EQ(Camera::Main(engine), walk()) << change.what << ", a frame later";
    }
    // The last two changes switch off both remaining cameras. Asserting null directly also shows
    // that the walk did not merely agree on a wrong answer.
    EXPECT_EQ(Camera::Main(engine), nullptr);
}

TEST_F(CameraTest, LoadsFromSceneJson) {
    // The tag makes Main pick this camera over any untagged one, so the values below are known to
    // come from the JSON.
    world.LoadScene("S", R"({"objects": [{"name": "Cam", "tag": "MainCamera", "position": [0, 3, 0],
        "components": [{"type": "Camera", "fieldOfView": 40, "farClipPlane": 80}]}]})");
    Camera* main = Camera::Main(world.engine());
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->fieldOfView, 40.0f);
    EXPECT_EQ(main->farClipPlane, 80.0f);
}

}  // namespace
}  // namespace ps
