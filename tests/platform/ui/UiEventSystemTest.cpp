/*
 * Follows pointer input through the UI: how groups combine, which object a raycast picks, and how
 * presses, drags, releases and clicks reach handlers. Samples are queued and are delivered when
 * world.Step() runs a frame, so the delivery tests queue, step and then read what the handlers
 * logged. The object hit by the press stays the receiver until the release. The last test takes
 * the same path from a scene description to a button's callbacks.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/input/PointerEvent.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiGroup.h"
#include "support/Recorder.h"

using namespace ps;
using testing::ElementsAre;
using testing::IsEmpty;
using Phase = ps::PointerEvent::Phase;

namespace {

class UiEventSystemTest : public test::UiTest {};

// Alpha is the product along the chain, 0.5 * 0.4 = 0.2, while a flag holds only if every enabled
// group on the chain has it set. Each group clears a different flag, so Inner ends up with
// neither.
TEST_F(UiEventSystemTest, NestedGroupsMultiplyAlphaAndAndTheirFlags) {
    Canvas& canvas = MakeCanvas("Canvas");
    auto& outer = MakeRect("Outer", canvas.object(), {}).object();
    auto& inner = MakeRect("Inner", outer, {}).object();
    auto& outerGroup = outer.AddComponent<UiGroup>();
    auto& innerGroup = inner.AddComponent<UiGroup>();
    outerGroup.alpha = 0.5f;
    innerGroup.alpha = 0.4f;
    outerGroup.interactable = false;
    innerGroup.catchesInput = false;

    const auto state = UiGroup::EffectiveAt(inner);
    EXPECT_FLOAT_EQ(state.alpha, 0.2f);
    EXPECT_FALSE(state.catchesInput);
    EXPECT_FALSE(state.interactable);
    // Asked from Outer, the chain leaves Inner out: a group acts on what is below it, never on its
    // parent.
    const auto outerState = UiGroup::EffectiveAt(outer);
    EXPECT_TRUE(outerState.catchesInput);
    EXPECT_FALSE(outerState.interactable);

    // Without Outer's factor 0.5 the alpha is Inner's own 0.4, and interactable comes back because
    // Outer alone had cleared it.
    outerGroup.SetEnabled(false);  // a disabled group has no say
    EXPECT_FLOAT_EQ(UiGroup::EffectiveAt(inner).alpha, 0.4f);
    EXPECT_TRUE(UiGroup::EffectiveAt(inner).interactable);
}

// The checks build on one another: each hides or reorders the current winner, so the next
// expectation names what lay beneath it. Background fills the canvas and is what remains when
// everything above it lets the point through.
TEST_F(UiEventSystemTest, RaycastFindsTheTopmostTargetAndSkipsWhatCannotBeHit) {
    Canvas& canvas = MakeCanvas("Canvas");
    MakeImage("Background", canvas.object(), {0, 0}, {1080, 1920});
    Image& panel = MakeImage("Panel", canvas.object(), {0, 0}, {400, 400});
    Image& child = MakeImage("Child", panel.object(), {0, 0}, {200, 200});
    const Vec2 centre{270, 480};
    EXPECT_EQ(events().Raycast(centre), &child.object());  // children draw over parents

    Image& later = MakeImage("Later", canvas.object(), {0, 0}, {100, 100});
    EXPECT_EQ(events().Raycast(centre), &later.object());  // later siblings over earlier ones
    later.object().SetSiblingIndex(0);
    EXPECT_EQ(events().Raycast(centre), &child.object());
    // Later has to be over Child again for the next check. Were it still beneath, Child would be
    // hit whatever Later's group said.
    later.object().SetSiblingIndex(3);

    later.object().AddComponent<UiGroup>().catchesInput = false;
    EXPECT_EQ(events().Raycast(centre), &child.object());
    panel.object().AddComponent<UiGroup>().catchesInput = false;  // the whole subtree passes
    EXPECT_EQ(events().Raycast(centre)->name(), "Background");

    // Hidden, Decor and Text come after Background among the siblings, so being drawn later does
    // not help an object that is inactive or no raycast target. The label keeps its default
    // raycastTarget here, whereas the fixture further down has to switch it on.
    Image& hidden = MakeImage("Hidden", canvas.object(), {0, 0}, {100, 100});
    hidden.object().SetActive(false);
    Image& decor = MakeImage("Decor", canvas.object(), {0, 0}, {100, 100});
    decor.raycastTarget = false;
    auto& text = MakeRect("Text", canvas.object(), {}).object().AddComponent<Label>();
    text.text = "no target";
    EXPECT_EQ(events().Raycast(centre)->name(), "Background");
    EXPECT_EQ(events().Raycast({1, 1})->name(), "Background");

    // A canvas with a higher sort order is on top even though it was made later... or earlier.
    Canvas& overlay = MakeCanvas("Overlay", 5);
    Image& cover = MakeImage("Cover", overlay.object(), {0, 0}, {50, 50});
    EXPECT_EQ(events().Raycast(centre), &cover.object());
    // The sort order is read at the raycast, so assigning the field is enough to put Background in
    // front again.
    overlay.sortOrder = -1;
    EXPECT_EQ(events().Raycast(centre)->name(), "Background");
    overlay.object().SetActive(false);
    EXPECT_EQ(events().Raycast({270, 480})->name(), "Background");
}

// Keeps the camera of each press it receives (taken as a Ref while the hook runs).
class PressCameraLog : public Component, public IPointerDownHandler {
public:
    void OnPointerDown(const PointerEventData& e) override { cameras.emplace_back(e.pressCamera); }
    // A Ref goes null once its camera is freed, as oldRef shows below, so an entry can be examined
    // after the frame without touching freed memory.
    std::vector<Ref<const Camera>> cameras;
};

// The queued samples outlive the camera they name, because the scene change runs earlier in the
// frame than delivery. The press must arrive with the new main camera in place of the freed one.
TEST_F(UiEventSystemTest, ASampleWhoseCameraASceneChangeFreedGetsTheNewMainCamera) {
    RegisterRenderTypes();
    Camera& oldCamera = world.Add<Camera>("Old camera");
    ASSERT_EQ(Camera::Main(world.engine()), &oldCamera);
    const Ref<Camera> oldRef = &oldCamera;
    // A full-screen target kept across the load, so the sample has somewhere to go.
    Canvas& canvas = MakeCanvas("Kept canvas");
    Image& screen = MakeImage("Screen", canvas.object(), {0, 0}, {1080, 1920});
    auto& log = screen.object().AddComponent<PressCameraLog>();
    // The log is read after the load, so its canvas must survive the scene change; otherwise the
    // reference would dangle.
    world.engine().KeepAcrossLoads(canvas.object());
    world.assets().Write("scenes/Next.json",
                         R"({"objects": [{"name": "New camera", "components": [{"type": "Camera"}]}]})");

    // Between two frames, as the window does: the scene change is already asked for, and the
    // samples carry the main camera of the moment.
    world.engine().LoadScene("Next");
    PointerEvents::Push({0, Phase::Down, {270, 480}, Camera::Main(world.engine())});
    PointerEvents::Push({0, Phase::Up, {270, 480}, Camera::Main(world.engine())});
    PointerEvents::Push({1, Phase::Down, {270, 480}, nullptr});
    world.Step();  // phase 1 frees the old camera, phase 3 delivers

    ASSERT_FALSE(world.engine().fatalError()) << *world.engine().fatalError();
    EXPECT_FALSE(oldRef);
    Camera* newCamera = Camera::Main(world.engine());
    ASSERT_NE(newCamera, nullptr);
    // Three samples were queued, but the log takes presses only: pointer 0 gives the first entry
    // and pointer 1, which had no camera, the second.
    ASSERT_EQ(log.cameras.size(), 2u);
    EXPECT_EQ(log.cameras[0].get(), newCamera);
    EXPECT_EQ(log.cameras[1].get(), nullptr);  // a sample without a camera stays without one
}

// Two handlers side by side write to one shared log, so the tests see the order of events across
// objects as well as which object got them.
class PointerDeliveryTest : public test::UiTest {
protected:
    PointerDeliveryTest() {
        Canvas& canvas = MakeCanvas("Canvas");
        Image& stick = MakeImage("Stick", canvas.object(), {-270, 0}, {200, 200});  // left half
        stick.object().AddComponent<test::PointerLog>(&log);
        Image& other = MakeImage("Other", canvas.object(), {270, 0}, {200, 200});  // right half
        other.object().AddComponent<test::PointerLog>(&log);
        // A raycast-target label on the stick: its events go up to the stick.
        auto& knob = MakeRect("Knob", stick.object(),
                              {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50}});
        knob.object().AddComponent<Label>().raycastTarget = true;
    }
    // Sample points run at half the canvas units around the centre {270, 480}: Stick's offset of
    // -270 gives 270 - 135 = 135, and its 200 units cover x from 85 to 185. kEmpty is off both
    // images.
    static constexpr Vec2 kStick{135, 480}, kOther{405, 480}, kEmpty{270, 100};
    std::vector<std::string> log;
};

// A move during a press arrives as a drag, and a drag of 10 that stays on the stick does not cost
// it the click, which comes after the up.
TEST_F(PointerDeliveryTest, EventsWaitForTheNextInputPhaseAndKeepTheirOrder) {
    Pointer(Phase::Down, kStick);
    Pointer(Phase::Move, kStick + Vec2(10, 0));
    Pointer(Phase::Up, kStick + Vec2(10, 0));
    EXPECT_THAT(log, IsEmpty());
    world.Step();
    EXPECT_THAT(log, ElementsAre("Stick.down", "Stick.drag", "Stick.up", "Stick.click"));
}

// The press captures the pointer: Stick gets the drags and the release even over Other, which
// hears nothing.
TEST_F(PointerDeliveryTest, PressDragAndReleaseStayWithThePressedObject) {
    Pointer(Phase::Down, kStick);
    world.Step();
    Pointer(Phase::Move, kOther);  // dragged onto another handler
    Pointer(Phase::Move, kEmpty);
    world.Step();
    auto* stick = world.engine().FindObject("Stick")->GetComponent<test::PointerLog>();
    EXPECT_EQ(stick->lastDrag.position, kEmpty);
    // The delta counts from the previous sample, not from the press: {270, 100} - {405, 480} =
    // {-135, -380}. Both moves fall in one frame and are still delivered one by one.
    EXPECT_EQ(stick->lastDrag.delta, kEmpty - kOther);
    EXPECT_EQ(stick->lastDrag.pressPosition, kStick);
    Pointer(Phase::Up, kOther);  // released outside: no click anywhere
    world.Step();
    EXPECT_THAT(log, ElementsAre("Stick.down", "Stick.drag", "Stick.drag", "Stick.up"));
}

// What counts is the object under the release, not the path to it, so the detour over Other does
// not cancel the click.
TEST_F(PointerDeliveryTest, ClickNeedsTheReleaseOverTheSameObject) {
    Pointer(Phase::Down, kStick);
    Pointer(Phase::Move, kOther);
    Pointer(Phase::Move, kStick + Vec2(20, 20));  // back over the knob label, a child of Stick
    Pointer(Phase::Up, kStick + Vec2(20, 20));
    world.Step();
    EXPECT_THAT(log,
                ElementsAre("Stick.down", "Stick.drag", "Stick.drag", "Stick.up", "Stick.click"));
}

// Pointer 1 is pressed on nothing, so its later move and release over Stick stay silent. Pointer 2
// completes its click although pointer 1's samples lie in between, and pointer 3 shows that a move
// without a press reaches no handler.
TEST_F(PointerDeliveryTest, PointersAreTrackedApartAndMissesDeliverNothing) {
    Pointer(Phase::Down, kEmpty, 1);
    Pointer(Phase::Move, kStick, 1);
    Pointer(Phase::Down, kOther, 2);
    Pointer(Phase::Up, kStick, 1);
    Pointer(Phase::Up, kOther, 2);
    Pointer(Phase::Move, kOther, 3);  // never pressed
    world.Step();
    EXPECT_THAT(log, ElementsAre("Other.down", "Other.up", "Other.click"));
}

TEST_F(PointerDeliveryTest, DisabledHandlersAndDestroyedPressTargetsAreSkipped) {
    world.engine().FindObject("Other")->GetComponent<test::PointerLog>()->SetEnabled(false);
    Pointer(Phase::Down, kOther);
    Pointer(Phase::Up, kOther);
    Pointer(Phase::Down, kStick);
    // Delivers the press first, so that Stick is the held target at the moment it is destroyed.
    world.Step();
    world.engine().Destroy(*world.engine().FindObject("Stick"));
    world.Step();
    Pointer(Phase::Move, kStick);
    Pointer(Phase::Up, kStick);
    world.Step();  // the freed stick is forgotten, not called
    EXPECT_THAT(log, ElementsAre("Stick.down"));
}

// Press and release go into separate frames so that IsPressed() can be seen true in between. One
// click must run both the callback configured in the scene and the one subscribed in code.
TEST(ButtonSceneTest, AnInjectedClickRunsTheSceneConfiguredCallbackThroughAFrame) {
    test::TestWorld world;
    RegisterUiTypes();
    test::Recorder::Register();
    Ui::Install(world.engine());
    // The onClick entry finds its receiver by the id "target". Caption's anchors from 0 to 1 with
    // no extra size stretch it over the whole of Play, so a press there hits the label first and
    // has to go up to the button.
    world.LoadScene("Menu", R"({"objects": [
      {"id": "target", "name": "Target", "components": [{"type": "Recorder", "label": "menu"}]},
      {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
        {"id": "play", "name": "Play", "components": [
          {"type": "RectTransform", "sizeDelta": [400, 200]},
          {"type": "Image", "color": "#3080ff"},
          {"type": "Button", "onClick": [{"target": "target", "component": "Recorder", "op": "Ping"}]}],
         "children": [{"name": "Caption", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Label", "text": "PLAY", "raycastTarget": true}]}]}]}]})");
    ASSERT_FALSE(world.engine().fatalError()) << *world.engine().fatalError();
    auto* button = world.engine().FindFirst<Button>();
    ASSERT_NE(button, nullptr);
    int codeClicks = 0;
    button->OnClick.Subscribe([&] { ++codeClicks; });
    // The journal is shared, so lines recorded earlier would spoil the count of exactly one below.
    test::Journal::Shared().Clear();

    auto& events = *world.engine().GetSystem<UiEventSystem>();
    events.InjectPointer({0, Phase::Down, {270, 480}, nullptr});  // on the caption
    world.Step();
    EXPECT_TRUE(button->IsPressed());
    // Released 10 away from the press in x and y, still on the button, so it counts as a click.
    events.InjectPointer({0, Phase::Up, {280, 470}, nullptr});
    world.Step();
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(codeClicks, 1);
    // The entry is the Recorder's label "menu" joined with the op it was asked to run.
    EXPECT_EQ(std::count(test::Journal::Shared().lines.begin(), test::Journal::Shared().lines.end(),
                         "menu.ping"),
              1);

    button->interactable = false;  // no click while not interactable
    events.InjectPointer({0, Phase::Down, {270, 480}, nullptr});
    events.InjectPointer({0, Phase::Up, {270, 480}, nullptr});
    world.Step();
    EXPECT_EQ(codeClicks, 1);
}

}  // namespace
