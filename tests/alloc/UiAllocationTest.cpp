// A HUD's UI frame allocates nothing once it has been drawn: layouts, a finger dragging a stick,
// raycasts and draw data, and a timer label whose text changes every frame.
#include <gtest/gtest.h>

#include <cstdio>

#include "alloc/AllocationCounter.h"
#include "platform/core/Device.h"
#include "platform/input/PointerEvent.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRenderSystem.h"
#include "platform/ui/UiTypes.h"
#include "platform/ui/VerticalLayout.h"
#include "support/TestWorld.h"

namespace ps {
namespace {

// Builds a HUD in a test world, pushes a finger press, then steps frames that change the timer
// text and move the finger, counting heap allocations after a warm-up of three frames. Stick
// counts the pointer calls it receives, so the test can tell that the input went through the UI
// and was not dropped. The objects must exist before the press is pushed, and the warm-up must end
// before the counter starts. The checks on pointer events and draw commands keep a UI that does
// nothing from passing with zero allocations.
class Stick : public Component,
              public IPointerDownHandler,
              public IDragHandler,
              public IPointerUpHandler {
public:
    void OnPointerDown(const PointerEventData&) override { ++events; }
    void OnDrag(const PointerEventData&) override { ++events; }
    void OnPointerUp(const PointerEventData&) override { ++events; }
    int events = 0;
};

// Returns the transform so that callers can go on through object() and add the visible components
// to the same object.
RectTransform& Rect(test::TestWorld& world, const char* name, SceneObject* parent, Vec2 pos,
                    Vec2 size) {
    auto& r = world.Create(name, parent).AddComponent<RectTransform>();
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return r;
}

TEST(UiAllocationTest, AHudFrameAllocatesNothingOnceDrawn) {
    test::TestWorld world;
    RegisterUiTypes();
    Device::SetScreen(540, 960, 160);
    Ui::Install(world.engine());
    SceneObject& hud = world.Create("Hud");
    hud.AddComponent<RectTransform>();
    hud.AddComponent<Canvas>();
    hud.AddComponent<UiGroup>().alpha = 0.9f;
    auto& timer = Rect(world, "Timer", &hud, {0, 800}, {300, 60}).object().AddComponent<Label>();
    timer.text = "00:00";
    Rect(world, "Alert", &hud, {0, 600}, {600, 80}).object().AddComponent<RichLabel>().text =
        "<color=#ffcc00>TORNADO</color> <b>ready</b> to be unleashed on the whole arena";
    auto& board = Rect(world, "Board", &hud, {300, 200}, {400, 600});
    auto& layout = board.object().AddComponent<VerticalLayout>();
    layout.controlChildWidth = layout.controlChildHeight = true;
    for (const char* name : {"First fighter with a long name", "Second", "Third"}) {
        auto& row = Rect(world, "Row", &board.object(), {0, 0}, {400, 70}).object();
        row.AddComponent<Image>().color = {0, 0, 0, 0.4f};
        auto& label = row.AddComponent<Label>();
        label.text = name;
        label.wrap = true;
    }
    auto& pause = Rect(world, "Pause", &hud, {-400, 850}, {120, 120}).object();
    pause.AddComponent<Image>().sprite = "pause";
    pause.AddComponent<Button>();
    auto& pad = Rect(world, "Stick", &hud, {0, -600}, {400, 400}).object();
    pad.AddComponent<Image>();
    Stick& stick = pad.AddComponent<Stick>();

    PointerEvents::Push({0, PointerEvent::Phase::Down, {270, 780}, nullptr});
    // Minutes and seconds come from the frame number, so frame 62 reads 01:02. The finger's x runs
    // from 270 to 289 and wraps, so it differs between any two neighbouring frames.
    const auto frame = [&](int i) {
        char text[8];
        std::snprintf(text, sizeof text, "%02d:%02d", i / 60 % 60, i % 60);
        timer.text = text;
        PointerEvents::Push({0, PointerEvent::Phase::Move, {270.0f + i % 20, 780}, nullptr});
        world.Step();
    };
    for (int i = 0; i < 3; ++i) frame(i);  // the first frames build the storage

    test::AllocationCounter::Start(true);
    // Sixty frames, numbers 3 to 62, so the count also covers frame 60, where the minute digits
    // change.
    for (int i = 3; i < 63; ++i) frame(i);
    const std::uint64_t allocations = test::AllocationCounter::Stop();
    EXPECT_EQ(allocations, 0u) << test::AllocationCounter::SitesReport(5);
    // One press and one move in each of the 63 frames, warm-up included: 1 + 63 = 64. No release
    // is pushed.
    EXPECT_EQ(stick.events, 64);  // the drag reached the stick every frame
    EXPECT_GE(world.engine().GetSystem<UiRenderSystem>()->Current().commands.size(), 10u);
}

}  // namespace
}  // namespace ps
