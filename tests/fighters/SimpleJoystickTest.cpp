/*
 * Drives the on-screen joystick with injected pointer events and checks where its knob and base
 * land and what the two movement axes read. Most tests build a small joystick by hand: Make fills
 * the shared root, base and knob pointers, then presses, drags and releases are sent, each
 * followed by one frame. Expected axis values are the knob's offset from its rest point divided by
 * the range of 50 units. The axes are read through Input, so the joystick's registration there is
 * exercised as well. The last test does without the fixture and loads the game's own prefab.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fighters/RegisterFighterTypes.h"
#include "fighters/SimpleJoystick.h"
#include "platform/core/Device.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiTypes.h"
#include "support/TestWorld.h"

using namespace ps;
using Phase = PointerEvent::Phase;

namespace {

// A 1080x1920 window, so one canvas unit is one pixel. The joystick sits at the canvas centre
// (window 540, 960); its base and knob rest at its own centre, so a knob anchored position
// (x, y) is the window point (540 + x, 960 - y).
class JoystickTest : public testing::Test {
protected:
    static constexpr float kCx = 540.0f, kCy = 960.0f;

    // Types are registered and the screen size is set before any UI object exists. Ui::Install has
    // to come before the first Send, which fetches the UiEventSystem from the engine.
    JoystickTest() {
        RegisterUiTypes();
        RegisterFighterTypes();
        Device::SetScreen(1080, 1920, 160);
        Ui::Install(world.engine());
        canvas = &world.Create("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }

    // Builds the joystick inactive so `configure` runs before its onCreate.
    template <typename Configure>
    SimpleJoystick& Make(Configure&& configure) {
        root = &world.Create("Joystick", canvas);
        root->SetActive(false);
        root->AddComponent<RectTransform>().sizeDelta = Vec2(600.0f);
        auto& zone = world.Create("TouchZone", root).AddComponent<RectTransform>();
        // Anchors from 0 to 1 with no extra size stretch the zone over the whole 600-unit root, so
        // it reaches 300 units from the centre on each side.
        zone.anchorMin = Vec2(0.0f), zone.anchorMax = Vec2(1.0f), zone.sizeDelta = Vec2(0.0f);
        zone.object().AddComponent<Image>();
        base = &MakeImage("Base", 200.0f);
        knob = &MakeImage("Knob", 100.0f);
        auto& stick = root->AddComponent<SimpleJoystick>();
        stick.JoystickBase = base;
        stick.Stick = knob;
        stick.TouchZone = &zone;
        configure(stick);
        // Activation comes last: the three references and the settings made by configure must be
        // in place when the joystick's onCreate runs.
        root->SetActive(true);
        return stick;
    }
    SimpleJoystick& Make() {
        return Make([](SimpleJoystick&) {});
    }
    // Needs root to be set already, since the image becomes its child. The image takes no
    // raycasts, so a finger over the base or knob reaches the touch zone beneath.
    Image& MakeImage(const char* name, float size) {
        SceneObject& o = world.Create(name, root);
        o.AddComponent<RectTransform>().sizeDelta = Vec2(size);
        Image& image = o.AddComponent<Image>();
        image.raycastTarget = false;
        return image;
    }

    // Sends finger 0 to a point given in knob units. Window y grows downwards, so y is flipped:
    // (0, -20) becomes the window point (540, 980). The frame that follows lets the event take
    // effect before the caller checks anything.
    void Send(Phase phase, Vec2 knobPoint) {
        world.engine().GetSystem<UiEventSystem>()->InjectPointer(
            {0, phase, {kCx + knobPoint.x, kCy - knobPoint.y}, nullptr});
        world.Step();
    }
    void Press(Vec2 p) { Send(Phase::Down, p); }
    void Drag(Vec2 p) { Send(Phase::Move, p); }
    void Release(Vec2 p) { Send(Phase::Up, p); }

    Vec2 KnobAt() const { return knob->GetComponent<RectTransform>()->anchoredPosition; }
    Vec2 BaseAt() const { return base->GetComponent<RectTransform>()->anchoredPosition; }
    // Reads what the game would read, a device axis or the joystick's virtual one. The joystick's
    // own record can differ, so some tests check HorizintalAxis->value separately.
    static float H() { return Input::GetAxis("Horizontal"); }
    static float V() { return Input::GetAxis("Vertical"); }

    test::TestWorld world;
    SceneObject* canvas = nullptr;
    // The scene objects and images belong to the world. Once a test destroys root, then root, base
    // and knob must not be used until the next Make sets them again.
    SceneObject* root = nullptr;
    Image* base = nullptr;
    Image* knob = nullptr;
};

void ExpectVec(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

TEST_F(JoystickTest, DefaultsAndAxesRegisteredWhileEnabled) {
    SimpleJoystick& stick = Make();
    EXPECT_EQ(stick.MovementRange, 50.0f);
    EXPECT_TRUE(stick.MoveBase);
    EXPECT_TRUE(stick.SnapsToFinger);
    EXPECT_FALSE(stick.ResetOnRelease);
    EXPECT_EQ(stick.JoystickMoveAxis, ControlMovementDirection::Both);
    EXPECT_FALSE(stick.catchPointerUp());
    EXPECT_TRUE(stick.CheckDeadZone({10.0f, 0.0f}));  // dead zone 10, inclusive
    EXPECT_FALSE(stick.CheckDeadZone({10.01f, 0.0f}));
    // Asserted rather than expected, because the next line dereferences the record.
    ASSERT_TRUE(stick.HorizintalAxis && stick.VerticalAxis);
    EXPECT_EQ(stick.HorizintalAxis->name, "Horizontal");
    EXPECT_TRUE(Input::IsVirtualAxisRegistered("Horizontal"));
    EXPECT_TRUE(Input::IsVirtualAxisRegistered("Vertical"));

    stick.SetEnabled(false);
    EXPECT_FALSE(Input::IsVirtualAxisRegistered("Horizontal"));
    stick.SetEnabled(true);  // the same records come back
    EXPECT_TRUE(Input::IsVirtualAxisRegistered("Vertical"));
}

TEST_F(JoystickTest, DeadZoneIsMeasuredAroundTheAnchorAndPassedOnce) {
    Make();
    Press({0, 0});
    Drag({8, 0});
    EXPECT_EQ(H(), 0.0f);  // inside the dead zone
    // The knob follows the finger even while the axes are still held at zero.
    ExpectVec(KnobAt(), {8, 0});
    // 30 of 50 units gives 0.6. The dead zone is not subtracted from the offset.
    Drag({30, 0});
    EXPECT_NEAR(H(), 0.6f, 1e-5f);
    Drag({5, 0});
    EXPECT_NEAR(H(), 0.1f, 1e-5f);  // passed once: the axes follow inside the circle too
    Drag({0, -20});
    EXPECT_NEAR(H(), 0.0f, 1e-6f);
    EXPECT_NEAR(V(), -0.4f, 1e-5f);
}

TEST_F(JoystickTest, DragBeyondTheRangeMovesTheBaseOrClampsTheKnob) {
    struct Case {
        bool moveBase;
        Vec2 knob, base, rest;
    };
    // A drag to 80 is 30 beyond the range. With MoveBase the base and the rest point shift by
    // those 30 and the knob stays under the finger; without it the knob stops at 50. Either way
    // the knob is 50 from its rest point, so the axis reads 1.
    for (const Case& c : {Case{true, {80, 0}, {30, 0}, {30, 0}}, Case{false, {50, 0}, {0, 0}, {0, 0}}}) {
        SCOPED_TRACE(c.moveBase);
        SimpleJoystick& stick = Make([&](SimpleJoystick& s) { s.MoveBase = c.moveBase; });
        Press({0, 0});
        Drag({80, 0});
        ExpectVec(KnobAt(), c.knob);
        ExpectVec(BaseAt(), c.base);
        ExpectVec(stick.intermediateStickPosition(), c.rest);
        EXPECT_FLOAT_EQ(H(), 1.0f);
        EXPECT_FLOAT_EQ(V(), 0.0f);
        Release({80, 0});
        // Each case makes its own joystick, so the old one is removed first; otherwise two would
        // lie over each other at the canvas centre.
        world.engine().Destroy(*root);
        world.Step();
    }
}

TEST_F(JoystickTest, PressSnapsBaseAndKnobUnderTheFingerOnlyWhenSet) {
    SimpleJoystick& stick = Make();
    Press({60, 60});
    ExpectVec(BaseAt(), {60, 60});
    ExpectVec(KnobAt(), {60, 60});
    ExpectVec(stick.intermediateStickPosition(), {60, 60});
    Drag({80, 60});  // outside the dead zone around (0, 0) at once
    // The offset counts from the snapped rest point: (80 - 60) / 50 = 0.4.
    EXPECT_NEAR(H(), 0.4f, 1e-5f);
    Release({80, 60});
    ExpectVec(BaseAt(), {0, 0});

    stick.SnapsToFinger = false;
    Press({60, 60});
    ExpectVec(BaseAt(), {0, 0});
    ExpectVec(KnobAt(), {0, 0});
    // MoveBase is still true here, yet it has no effect without snapping.
    Drag({120, 0});  // without snapping the base never moves: the knob stops at the range
    ExpectVec(KnobAt(), {50, 0});
    ExpectVec(BaseAt(), {0, 0});
}

TEST_F(JoystickTest, LockedAxisKeepsTheKnobOnTheOtherOne) {
    Make([](SimpleJoystick& s) { s.JoystickMoveAxis = ControlMovementDirection::Vertical; });
    Press({0, 0});
    Drag({40, 30});
    ExpectVec(KnobAt(), {0, 30});
    EXPECT_EQ(H(), 0.0f);
    EXPECT_NEAR(V(), 0.6f, 1e-5f);
    // A long drag along the locked axis adds nothing: only the vertical part counts, and that is
    // back at 0.
    Drag({200, 0});
    ExpectVec(KnobAt(), {0, 0});
    EXPECT_EQ(H(), 0.0f);
}

TEST_F(JoystickTest, ReleaseRunsTheActionOnceBeforeTheResetOnlyWhenCaught) {
    for (const bool catchUp : {true, false}) {
        SCOPED_TRACE(catchUp);
        int calls = 0;
        // Starts at a value that neither the dragged knob (30, 0) nor the reset one (0, 0) can
        // match, so an action that never stored a position would show.
        Vec2 knobDuringAction{-1.0f};
        SimpleJoystick& stick = Make([&](SimpleJoystick& s) {
            s.SetCatchPointerUp(catchUp);
            s.ResetOnRelease = true;
        });
        // The action captures locals of this loop pass, so the joystick is destroyed at the end of
        // the same pass, while they still exist.
        stick.OnPointerUpAction = [&] {
            ++calls;
            knobDuringAction = KnobAt();
        };
        Press({0, 0});
        Drag({30, 0});
        root->GetComponent<RectTransform>()->anchoredPosition = {100, 100};  // moved meanwhile
        Release({30, 0});
        EXPECT_EQ(calls, catchUp ? 1 : 0);
        if (catchUp) ExpectVec(knobDuringAction, {30, 0});  // before the reset
        ExpectVec(KnobAt(), {0, 0});
        EXPECT_EQ(H(), 0.0f);
        EXPECT_FALSE(stick.wasDrag());
        ExpectVec(root->GetComponent<RectTransform>()->anchoredPosition, {0, 0});  // ResetOnRelease

        Press({0, 0});
        Drag({8, 0});  // a fresh drag starts inside the dead zone again
        EXPECT_EQ(H(), 0.0f);
        Release({8, 0});
        // The action runs on this release too, although the drag never left the dead zone: a
        // caught release does not depend on the axes having moved.
        EXPECT_EQ(calls, catchUp ? 2 : 0);
        world.engine().Destroy(*root);
        world.Step();
    }
}

// On a phone: a thumb steers while another finger taps a button, or lands on the stick's zone.
TEST_F(JoystickTest, FollowsTheFirstFingerWhileASecondOneTapsAButton) {
    int released = 0;
    SimpleJoystick& stick = Make([](SimpleJoystick& s) { s.SetCatchPointerUp(true); });
    stick.OnPointerUpAction = [&] { ++released; };
    SceneObject& buttonObject = world.Create("Button", canvas);
    auto& buttonRect = buttonObject.AddComponent<RectTransform>();
    buttonRect.sizeDelta = Vec2(100.0f);
    // The button covers window y from 310 to 410 and the touch zone starts at 660, so a tap on the
    // button cannot land on the stick.
    buttonRect.anchoredPosition = Vec2(0.0f, 600.0f);  // window (540, 360), above the stick
    buttonObject.AddComponent<Image>();
    int clicks = 0;
    buttonObject.AddComponent<Button>().OnClick.Subscribe([&] { ++clicks; });
    world.Step();

    auto* events = world.engine().GetSystem<UiEventSystem>();
    auto send = [&](int finger, Phase phase, Vec2 window) {
        events->InjectPointer({finger, phase, window, nullptr});
        world.Step();
    };
    Press({0, 0});
    Drag({40, 0});
    EXPECT_NEAR(H(), 0.8f, 1e-5f);

    send(1, Phase::Down, {540.0f, 360.0f});  // the button
    send(1, Phase::Up, {540.0f, 360.0f});
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(H(), 0.8f, 1e-5f);  // still steering
    EXPECT_EQ(released, 0);

    // A second finger on the stick's own zone neither moves nor releases it.
    send(2, Phase::Down, {kCx - 100.0f, kCy});
    // Had the joystick listened to this finger, the knob would have left (40, 0) and the
    // horizontal axis would have turned negative.
    send(2, Phase::Move, {kCx - 150.0f, kCy});
    ExpectVec(KnobAt(), {40, 0});
    send(2, Phase::Up, {kCx - 150.0f, kCy});
    EXPECT_EQ(released, 0);
    EXPECT_NEAR(H(), 0.8f, 1e-5f);

    Drag({0, 40});  // the first finger goes on steering
    EXPECT_NEAR(V(), 0.8f, 1e-5f);
    Release({0, 40});
    EXPECT_EQ(released, 1);
    EXPECT_EQ(V(), 0.0f);

    send(3, Phase::Down, {kCx, kCy});  // once lifted, any finger takes the stick
    send(3, Phase::Move, {kCx + 40.0f, kCy});
    EXPECT_NEAR(H(), 0.8f, 1e-5f);
}

TEST_F(JoystickTest, SetStickPositionMovesOnlyTheKnobWithinTheRange) {
    SimpleJoystick& stick = Make();
    stick.SetStickPosition({1, 0});
    ExpectVec(KnobAt(), {50, 0});
    // A direction longer than 1 is cut to length 1 before scaling, so each part becomes 50 /
    // sqrt(2) = 35.3553. Shorter ones are scaled as they are: (-0.2, 0.4) gives (-10, 20).
    stick.SetStickPosition({1, 1});
    ExpectVec(KnobAt(), {35.3553f, 35.3553f});
    stick.SetStickPosition({-0.2f, 0.4f});
    ExpectVec(KnobAt(), {-10, 20});
    // Placing the knob is display only. If it wrote to the axes, showing a device's input on the
    // stick would feed that input back in.
    EXPECT_EQ(stick.HorizintalAxis->value, 0.0f);
    EXPECT_EQ(stick.VerticalAxis->value, 0.0f);
}

TEST_F(JoystickTest, DeviceAxisWinsOverTheStickWhichWinsOverSilence) {
    SimpleJoystick& stick = Make();
    // Keyboard right held while the stick is idle: the device's axis is read, the knob shows it.
    Input::SetKey(KeyCode::D, true);
    // One update of this length takes the key's axis all the way to 1, and the same call later
    // brings it back to 0.
    Input::UpdateAxes(1.0f);
    EXPECT_FLOAT_EQ(H(), 1.0f);
    stick.SetStickPosition({H(), V()});
    ExpectVec(KnobAt(), {50, 0});
    EXPECT_EQ(stick.HorizintalAxis->value, 0.0f);

    Press({0, 0});
    Drag({-30, 0});
    EXPECT_FLOAT_EQ(H(), 1.0f);  // the device is not ~0, so it wins
    Input::SetKey(KeyCode::D, false);
    Input::UpdateAxes(1.0f);
    EXPECT_NEAR(H(), -0.6f, 1e-5f);  // device idle: the stick's virtual axis

    // The finger is still down at -30, so the zero read next shows that a disabled stick no longer
    // contributes even in the middle of a drag.
    stick.SetEnabled(false);  // unregistered: the device's value unchanged
    EXPECT_EQ(H(), 0.0f);
    EXPECT_FALSE(Input::IsVirtualAxisRegistered("Horizontal"));
}

TEST(JoystickPrefab, LoadsUnderACanvasAndSteersThroughTheEventSystem) {
    test::TestWorld world;
    RegisterUiTypes();
    RegisterFighterTypes();
    Device::SetScreen(1080, 1920, 160);
    Ui::Install(world.engine());
    std::ifstream in(PROPSTORM_ASSET_DIR "/prefabs/Joystick.json");
    std::stringstream text;
    text << in.rdbuf();
    // Prefabs are loaded by name from the world's own asset folder, so the game's file is copied
    // there first.
    world.assets().Write("prefabs/Joystick.json", text.str());
    auto prefab = world.engine().prefabs().Load("Joystick");
    ASSERT_TRUE(prefab.has_value()) << prefab.error();

    SceneObject& canvas = world.Create("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    SceneObject& copy = world.engine().Instantiate(**prefab, {.parent = &canvas});
    auto* stick = copy.GetComponent<SimpleJoystick>();
    ASSERT_NE(stick, nullptr);
    // The prefab turns this on; a joystick made in code starts with it off, and its release action
    // would not run.
    EXPECT_TRUE(stick->catchPointerUp());
    ASSERT_NE(stick->Stick, nullptr);
    EXPECT_EQ(&stick->Stick->object(), copy.FindChild("Knob"));
    int released = 0;
    stick->OnPointerUpAction = [&] { ++released; };

    // Bottom centre of the portrait screen: the rest point is 70 % up the touch zone (a third of
    // the height and 160 units), 560 units above the bottom edge, clear of the banner.
    const UiRect knob = stick->Stick->GetComponent<RectTransform>()->pixelRect();
    const Vec2 centre{knob.x + knob.width * 0.5f, knob.y + knob.height * 0.5f};
    // The zone is 1920 / 3 + 160 = 800 units high and 70 % of that is 560, which puts the knob at
    // window y 1360.
    EXPECT_NEAR(centre.x, 540.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 1920.0f - 560.0f, 1e-3f);

    auto* events = world.engine().GetSystem<UiEventSystem>();
    // The press lands exactly on the knob's centre, so the offset starts at zero. The move of 25
    // units up then gives 25 / 50 = 0.5, positive because up the screen is a smaller window y.
    events->InjectPointer({0, Phase::Down, centre, nullptr});
    world.Step();
    events->InjectPointer({0, Phase::Move, centre + Vec2(0, -25), nullptr});  // finger up the screen
    world.Step();
    EXPECT_NEAR(Input::GetAxis("Vertical"), 0.5f, 1e-5f);
    events->InjectPointer({0, Phase::Up, centre + Vec2(0, -25), nullptr});
    world.Step();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
}

}  // namespace
