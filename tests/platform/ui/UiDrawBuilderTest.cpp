#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/UiDrawBuilder.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRenderSystem.h"

using namespace ps;
using Kind = ps::UiDrawCommand::Kind;

namespace {

class UiDrawBuilderTest : public test::UiTest {};

TEST_F(UiDrawBuilderTest, ASmallHudComesOutInDrawOrderWithGroupAlpha) {
    Canvas& hud = MakeCanvas("Hud");
    Canvas& popup = MakeCanvas("Popup", 10);
    Canvas& back = MakeCanvas("Back", -1);  // made last, drawn first
    MakeImage("Sky", back.object(), {0, 0}, {1080, 1920}).color = {0, 0, 1, 1};

    auto& group =
        MakeRect("Panel", hud.object(), {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 200}}).object();
    group.AddComponent<UiGroup>().alpha = 0.5f;
    Image& timer = group.AddComponent<Image>();
    timer.fillAmount = 0.25f;
    timer.color = {1, 1, 1, 0.8f};
    auto& coins = MakeRect("Coins", group, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})
                      .object()
                      .AddComponent<RichLabel>();
    coins.text = "<color=#ffcc00>12</color> coins";
    coins.fontSize = 40;
    auto& hidden = MakeRect("Hidden", group, {}).object();
    hidden.AddComponent<UiGroup>().alpha = 0;
    hidden.AddComponent<Image>();
    auto& off = MakeImage("Off", group, {0, 0}, {10, 10});
    off.SetEnabled(false);

    Image& play = MakeImage("Play", popup.object(), {0, 0}, {300, 100});
    play.color = {0, 1, 0, 1};
    play.cornerRadius = 20;
    Button& button = play.object().AddComponent<Button>();
    button.interactable = false;

    const UiDrawData data = BuildDrawData(world.engine());
    ASSERT_EQ(data.commands.size(), 4u);
    EXPECT_EQ(data.commands[0].kind, Kind::Rect);  // Back (sort -1)
    EXPECT_EQ(data.commands[0].color, Color(0, 0, 1, 1));

    const UiDrawCommand& bar = data.commands[1];  // Hud: the group's own image, then its label
    EXPECT_EQ(bar.kind, Kind::Image);             // partly filled
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.25f);
    EXPECT_FLOAT_EQ(bar.color.a, 0.4f);
    EXPECT_FLOAT_EQ(bar.rect.x, 0);
    EXPECT_FLOAT_EQ(bar.rect.y, 0);
    EXPECT_FLOAT_EQ(bar.rect.width, 200);

    const UiDrawCommand& text = data.commands[2];
    ASSERT_EQ(text.kind, Kind::Text);
    ASSERT_EQ(text.runs.size(), 2u);
    EXPECT_EQ(text.runs[0].text, "12");
    EXPECT_EQ(text.runs[1].text, " coins");
    EXPECT_FLOAT_EQ(text.runs[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(text.runs[0].color.g, 0.8f);
    EXPECT_FLOAT_EQ(text.runs[0].size, 20);  // 40 units at half a pixel each
    EXPECT_FLOAT_EQ(text.runs[1].x, text.runs[0].x + 2 * 0.55f * 20);

    const UiDrawCommand& button0 = data.commands[3];  // Popup (sort 10), tinted as disabled
    EXPECT_EQ(button0.kind, Kind::Rect);
    EXPECT_FLOAT_EQ(button0.cornerRadius, 10);
    EXPECT_FLOAT_EQ(button0.color.g, button.disabledTint.g);
    EXPECT_FLOAT_EQ(button0.color.a, button.disabledTint.a);

    popup.object().SetActive(false);
    EXPECT_EQ(BuildDrawData(world.engine()).commands.size(), 3u);
}

TEST_F(UiDrawBuilderTest, TheRenderPhaseRebuildsTheFramesDrawData) {
    Canvas& canvas = MakeCanvas("Canvas");
    auto& label = MakeRect("Label", canvas.object(), {}).object().AddComponent<Label>();
    label.text = "one";
    world.Step();
    const auto& current = world.engine().GetSystem<UiRenderSystem>()->Current();
    ASSERT_EQ(current.commands.size(), 1u);
    EXPECT_EQ(current.commands[0].runs.at(0).text, "one");
    label.text = "two";
    world.Step();
    EXPECT_EQ(current.commands[0].runs.at(0).text, "two");
}

}  // namespace
