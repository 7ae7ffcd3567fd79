// Input: the precedence of device and virtual axes, keyboard smoothing, the stick's dead zone,
// key edges, and the pointer-event queue.
#include <gtest/gtest.h>

#include "platform/core/StaticState.h"
#include "platform/input/Input.h"
#include "platform/input/InputTypes.h"
#include "platform/input/PointerEvent.h"
#include "platform/input/VirtualAxisSource.h"
#include "support/TestWorld.h"

namespace ps {
namespace {

// Input is static and would carry keys and axes from one test into the next, so everything is
// reset both before and after each test.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { StaticState::ResetAll(); }
    void TearDown() override { StaticState::ResetAll(); }
};

TEST_F(InputTest, AxisPrecedenceTable) {
    struct Case {
        const char* what;
        float stickX;                // device "Horizontal" (stick beyond the dead zone)
        std::vector<std::pair<std::string, float>> virtualAxes;  // in registration order
        float expected;
    } cases[] = {
        {"nothing registered, device idle", 0.0f, {}, 0.0f},
        {"nothing registered, device pushed", 1.0f, {}, 1.0f},
        {"device wins over a virtual axis", -1.0f, {{"Horizontal", 0.5f}}, -1.0f},
        {"idle device: first non-zero virtual", 0.0f, {{"Horizontal", 0.0f}, {"Horizontal", 0.3f}, {"Horizontal", 0.7f}}, 0.3f},
        {"idle device: earlier registration wins", 0.0f, {{"Horizontal", -0.4f}, {"Horizontal", 0.7f}}, -0.4f},
        {"approximately zero counts as zero", 0.0f, {{"Horizontal", 1e-7f}, {"Horizontal", 0.2f}}, 0.2f},
        {"all virtual zero", 0.0f, {{"Horizontal", 0.0f}, {"Horizontal", 0.0f}}, 0.0f},
        {"other names are ignored", 0.0f, {{"Vertical", 0.9f}}, 0.0f},
    };
    for (const auto& c : cases) {
        // The reset drops the axes of the previous case, which lived in that pass's own vector.
        StaticState::ResetAll();
        std::vector<VirtualAxis> axes;
        axes.reserve(c.virtualAxes.size());
        for (const auto& [name, value] : c.virtualAxes) axes.push_back({name, value});
        // Registration takes the axis by reference, so the vector is filled completely first and
        // registered in a second loop; growing it afterwards would move the elements.
        for (auto& axis : axes) Input::RegisterVirtualAxis(axis);
        Input::SetGamepadStick({c.stickX, 0.0f});
        EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), c.expected) << c.what;
    }
}

TEST_F(InputTest, UnregisteringRestoresTheDeviceAndTheNextRegistrant) {
    VirtualAxis first{"Vertical", 0.25f}, second{"Vertical", -0.75f};
    Input::RegisterVirtualAxis(first);
    Input::RegisterVirtualAxis(second);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.25f);
    Input::UnregisterVirtualAxis(first);
    // With the first axis gone, the second one takes over without being registered again.
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), -0.75f);
    second.value = 0.5f;  // the registrant owns the value and may change it at any time
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.5f);
    Input::UnregisterVirtualAxis(second);
    Input::UnregisterVirtualAxis(second);  // not registered: no effect
    EXPECT_FALSE(Input::IsVirtualAxisRegistered("Vertical"));
    // With no virtual axis the device's value comes back unchanged, however small.
    Input::SetGamepadStick({0.0f, 0.2f + 1e-6f});
    // The stick is a hair beyond the dead zone, so the device value is about 1e-6. It would count
    // as zero when weighed against a virtual axis, but with none registered it must not be rounded
    // away.
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), Input::GetDeviceAxis("Vertical"));
}

TEST_F(InputTest, KeyboardAxesSmoothSnapAndCombineArrowsAndLetters) {
    Input::SetKey(KeyCode::D, true);
    // A held key moves the axis 3 units per second, so 0.1 s gives 0.3.
    Input::UpdateAxes(0.1f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
    Input::UpdateAxes(1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.0f);
    Input::SetKey(KeyCode::D, false);
    Input::SetKey(KeyCode::LeftArrow, true);  // reversal snaps through zero
    // The axis stood at 1. Easing back at 3 per second would give 0.7; the reversal drops it to 0
    // first, and 0.1 s then takes it to -0.3.
    Input::UpdateAxes(0.1f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f);
    Input::SetKey(KeyCode::LeftArrow, false);
    // With no key held the axis returns toward 0 at the same rate: 0.05 s takes off 0.15. The
    // longer update after it stops at 0 without overshooting.
    Input::UpdateAxes(0.05f);
    EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.15f, 1e-5f);
    Input::UpdateAxes(1.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    Input::SetKey(KeyCode::W, true);
    Input::SetKey(KeyCode::UpArrow, true);  // both keys of a direction count once
    Input::UpdateAxes(std::nanf(""));       // NaN dt does not move the axis
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.0f);
    // The axis still moves after the NaN step, so that step left no NaN behind. Two keys held for
    // 2 s stop at 1, not 2.
    Input::UpdateAxes(2.0f);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1.0f);
}

TEST_F(InputTest, StickDeadZoneAndRescale) {
    // The first 0.2 is dead and the rest is stretched back to 0..1: 0.6 gives (0.6 - 0.2) / 0.8 =
    // 0.5. Values beyond the range clamp, and NaN reads as a stick at rest.
    struct Case {
        Vec2 raw;
        float horizontal;
    } cases[] = {{{0.15f, 0.0f}, 0.0f}, {{0.6f, 0.0f}, 0.5f}, {{1.0f, 0.0f}, 1.0f},
                 {{-3.0f, 0.0f}, -1.0f}, {{std::nanf(""), 0.0f}, 0.0f}};
    for (const auto& c : cases) {
        Input::SetGamepadStick(c.raw);
        EXPECT_NEAR(Input::GetDeviceAxis("Horizontal"), c.horizontal, 1e-5f) << c.raw.x;
    }
}

TEST_F(InputTest, KeyAndButtonEdgesLastOneFrame) {
    // BeginFrame clears the edges of the frame before, so it has to run ahead of the key events of
    // the new frame.
    Input::BeginFrame();
    Input::SetKey(KeyCode::Space, true);
    Input::SetMouseButton(0, true);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    Input::BeginFrame();
    Input::SetKey(KeyCode::Space, true);  // key repeat is not a new press
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    Input::SetKey(KeyCode::Space, false);
    Input::SetMouseButton(0, false);
    // The release is reported in the frame where it happens, while the held state is already
    // false.
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(7));  // out of range reads as released
    EXPECT_FALSE(Input::AnyKey());
}

TEST_F(InputTest, VirtualAxisSourceRegistersWhileEnabled) {
    RegisterInputTypes();
    test::TestWorld world;
    auto& source = world.Add<VirtualAxisSource>("Stick");
    source.axisName = "Vertical";
    source.value = 0.6f;
    // The name and value are set after the component was added, so a step runs before the axis is
    // read.
    world.Step();
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0.6f);
    // Disabling removes the axis at once; the check below runs without a step.
    source.SetEnabled(false);
    EXPECT_FALSE(Input::IsVirtualAxisRegistered("Vertical"));
    source.SetEnabled(true);
    // It is enabled again first, so that destroying the object is what has to remove the axis this
    // time.
    world.engine().Destroy(source.object());
    world.Step();
    EXPECT_FALSE(Input::IsVirtualAxisRegistered("Vertical"));
}

TEST_F(InputTest, PointerEventsDrainInOrder) {
    PointerEvents::Push({PointerEvent::kMouseId, PointerEvent::Phase::Down, {10, 20}, nullptr});
    PointerEvents::Push({PointerEvent::kMouseId, PointerEvent::Phase::Move, {12, 25}, nullptr});
    PointerEvents::Push({0, PointerEvent::Phase::Up, {1, 2}, nullptr});
    const auto events = PointerEvents::Drain();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].phase, PointerEvent::Phase::Move);
    EXPECT_EQ(events[1].position, Vec2(12, 25));
    EXPECT_EQ(events[2].pointerId, 0);
    // Drain hands over the events and leaves the queue empty, so no event is delivered twice.
    EXPECT_EQ(PointerEvents::Pending(), 0u);
}

}  // namespace
}  // namespace ps
