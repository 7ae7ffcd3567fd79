/*
 * Checks the draw commands made from the canvases of a world: their order, pixel rectangles,
 * colours and text runs. BuildDrawData gives a fresh list on request, while the render system
 * refreshes its own list during a world step and hands out a reference to it. The later tests hold
 * on to that reference, change fields, step the world and compare the kept list with a fresh
 * build. Text widths depend on a measurer set through Ui rather than through the world, so a test
 * that swaps it also resets it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/EstimatingTextMeasurer.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/TextLayout.h"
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
    // The colour is opaque and no group lies above it, so it must reach the command unchanged.
    MakeImage("Sky", back.object(), {0, 0}, {1080, 1920}).color = {0, 0, 1, 1};

    auto& group =
        MakeRect("Panel", hud.object(), {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {400, 200}}).object();
    // The group halves the alpha of the image on its own object as well as that of the label below
    // it.
    group.AddComponent<UiGroup>().alpha = 0.5f;
    Image& timer = group.AddComponent<Image>();
    timer.fillAmount = 0.25f;
    timer.color = {1, 1, 1, 0.8f};
    auto& coins = MakeRect("Coins", group, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})
                      .object()
                      .AddComponent<RichLabel>();
    coins.text = "<color=#ffcc00>12</color> coins";
    coins.fontSize = 40;
    // Neither this image nor the disabled one after it may leave a command: one has a group alpha
    // of 0, the other is switched off.
    auto& hidden = MakeRect("Hidden", group, {}).object();
    hidden.AddComponent<UiGroup>().alpha = 0;
    hidden.AddComponent<Image>();
    auto& off = MakeImage("Off", group, {0, 0}, {10, 10});
    off.SetEnabled(false);

    Image& play = MakeImage("Play", popup.object(), {0, 0}, {300, 100});
    play.color = {0, 1, 0, 1};
    play.cornerRadius = 20;
    Button& button = play.object().AddComponent<Button>();
    // Set after the button is made and with no step before the build, so the disabled tint has to
    // be worked out from the current field.
    button.interactable = false;

    const UiDrawData data = BuildDrawData(world.engine());
    // The sky, the panel image, the coins label and the play image make four.
    ASSERT_EQ(data.commands.size(), 4u);
    EXPECT_EQ(data.commands[0].kind, Kind::Rect);  // Back (sort -1)
    EXPECT_EQ(data.commands[0].color, Color(0, 0, 1, 1));

    const UiDrawCommand& bar = data.commands[1];  // Hud: the group's own image, then its label
    EXPECT_EQ(bar.kind, Kind::Image);             // partly filled
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.25f);
    // Image alpha times group alpha: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(bar.color.a, 0.4f);
    EXPECT_FLOAT_EQ(bar.rect.x, 0);
    EXPECT_FLOAT_EQ(bar.rect.y, 0);
    // The rectangle is the whole 400-unit panel at half scale, not its filled quarter. The fill
    // travels apart in fillAmount.
    EXPECT_FLOAT_EQ(bar.rect.width, 200);

    const UiDrawCommand& text = data.commands[2];
    ASSERT_EQ(text.kind, Kind::Text);
    ASSERT_EQ(text.runs.size(), 2u);
    EXPECT_EQ(text.runs[0].text, "12");
    EXPECT_EQ(text.runs[1].text, " coins");
    EXPECT_FLOAT_EQ(text.runs[0].color.a, 0.5f);
    // The green part cc is 204, and 204 / 255 = 0.8. The group touches alpha only.
    EXPECT_FLOAT_EQ(text.runs[0].color.g, 0.8f);
    EXPECT_FLOAT_EQ(text.runs[0].size, 20);  // 40 units at half a pixel each
    // The second run starts where the two digits end: 2 * 0.55 * 20 = 22 pixels further on.
    EXPECT_FLOAT_EQ(text.runs[1].x, text.runs[0].x + 2 * 0.55f * 20);

    const UiDrawCommand& button0 = data.commands[3];  // Popup (sort 10), tinted as disabled
    EXPECT_EQ(button0.kind, Kind::Rect);
    EXPECT_FLOAT_EQ(button0.cornerRadius, 10);
    // The image's green and alpha are both 1, so what is left after tinting is the tint itself.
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
    // The reference is taken once and read again after the next step, so the system has to refresh
    // the same object and not hand out another one.
    const auto& current = world.engine().GetSystem<UiRenderSystem>()->Current();
    ASSERT_EQ(current.commands.size(), 1u);
    EXPECT_EQ(current.commands[0].runs.at(0).text, "one");
    label.text = "two";
    world.Step();
    EXPECT_EQ(current.commands[0].runs.at(0).text, "two");
}

// Measures every code point one em wide: a measurer other than the headless estimate.
class EmMeasurer : public TextMeasurer {
public:
    // Ignores the bold flag, so bold and plain text come out equally wide. NextCodePoint moves i
    // past one code point, which is what ends the loop.
    Vec2 Measure(const std::string& text, float size, bool) const override {
        float ems = 0;
        for (std::size_t i = 0; i < text.size();) NextCodePoint(text, i), ems += 1;
        return {ems * size, size};
    }
};

// Compares exactly, without tolerance, because both lists should come from the same arithmetic on
// the same fields. A failed size check leaves only this helper, in time to stop the loops from
// indexing past the shorter list; the calling test goes on.
void ExpectSameCommands(const UiDrawData& a, const UiDrawData& b) {
    ASSERT_EQ(a.commands.size(), b.commands.size());
    for (std::size_t i = 0; i < a.commands.size(); ++i) {
        SCOPED_TRACE(i);
        const UiDrawCommand &x = a.commands[i], &y = b.commands[i];
        EXPECT_EQ(x.kind, y.kind);
        EXPECT_EQ(x.color, y.color);
        EXPECT_EQ(x.sprite, y.sprite);
        EXPECT_EQ(x.fillAmount, y.fillAmount);
        EXPECT_EQ(x.fillMethod, y.fillMethod);
        EXPECT_EQ(x.cornerRadius, y.cornerRadius);
        for (auto [r, s] : {std::pair{x.rect, y.rect}, std::pair{x.clip, y.clip}})
            EXPECT_TRUE(r.x == s.x && r.y == s.y && r.width == s.width && r.height == s.height);
        ASSERT_EQ(x.runs.size(), y.runs.size());
        for (std::size_t k = 0; k < x.runs.size(); ++k) {
            EXPECT_EQ(x.runs[k].text, y.runs[k].text);
            EXPECT_EQ(x.runs[k].color, y.runs[k].color);
            EXPECT_EQ(x.runs[k].size, y.runs[k].size);
            EXPECT_EQ(x.runs[k].bold, y.runs[k].bold);
            EXPECT_EQ(x.runs[k].x, y.runs[k].x);
            EXPECT_EQ(x.runs[k].y, y.runs[k].y);
        }
    }
}

// Labels keep their laid-out text and the render system writes over last frame's commands; after
// every kind of change the frame's draw data must be what a first build gives, with the label's
// runs laid out afresh from its fields.
TEST_F(UiDrawBuilderTest, KeptTextAndReusedCommandsFollowEveryChange) {
    Canvas& canvas = MakeCanvas("Canvas");
    Image& badge = MakeImage("Badge", canvas.object(), {0, 300}, {200, 100});
    badge.sprite = "coin";
    badge.fillAmount = 0.5f;
    RectTransform& rect = MakeRect("Title", canvas.object(),
                                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 120}});
    UiGroup& group = rect.object().AddComponent<UiGroup>();
    auto& title = rect.object().AddComponent<RichLabel>();
    title.text = "<b>Level</b> 12 of the long road";
    title.wrap = true;
    auto& score = MakeRect("Score", canvas.object(), {}).object().AddComponent<Label>();
    score.text = "0";

    const auto& current = world.engine().GetSystem<UiRenderSystem>()->Current();
    // Makes two comparisons after a step. The kept commands must equal a fresh build, but that
    // build reads the same label and could share stale text with it, so the title is also parsed
    // and laid out here straight from its fields.
    const auto check = [&](const char* change) {
        SCOPED_TRACE(change);
        world.Step();
        ExpectSameCommands(current, BuildDrawData(world.engine()));
        const UiRect box = rect.pixelRect();
        // The title hangs directly under the canvas, so its own scale is the only one to add to
        // the canvas factor. The sign is dropped because a font size cannot be negative.
        const float scale = canvas.scaleFactor() * std::abs(rect.object().localScale().y);
        const TextBlock fresh =
            LayoutText(ParseRichText(title.text, {title.color, title.fontSize, title.bold}), box,
                       title.alignment, title.wrap, scale, Ui::Measurer());
        // Commands carry no name here, so the title is picked out by kind, left edge and width.
        // The score label is narrower throughout, which keeps the two apart.
        for (const UiDrawCommand& c : current.commands)
            if (c.kind == Kind::Text && c.rect.width == box.width && c.rect.x == box.x) {
                ASSERT_EQ(c.runs.size(), fresh.runs.size());
                for (std::size_t k = 0; k < c.runs.size(); ++k) {
                    EXPECT_EQ(c.runs[k].text, fresh.runs[k].text);
                    EXPECT_FLOAT_EQ(c.runs[k].x, fresh.runs[k].x);
                    EXPECT_FLOAT_EQ(c.runs[k].y, fresh.runs[k].y);
                    EXPECT_FLOAT_EQ(c.runs[k].size, fresh.runs[k].size);
                    // The fresh layout knows nothing of groups, so the group's alpha is put in by
                    // hand.
                    EXPECT_EQ(c.runs[k].color, fresh.runs[k].color * Color(1, 1, 1, group.alpha));
                }
            }
    };
    // The changes pile up: each one starts from the state the ones before it left, so their order
    // matters. "nothing" covers a frame with no change at all. With the badge gone, text moves
    // into a slot that held an image, and its sprite and fill must not linger there. The measurer
    // is reset last so that the wide one does not outlive the test.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"first frame", [] {}},
        {"nothing", [] {}},
        {"text", [&] { title.text = "<color=red>Level</color> 13"; }},
        {"longer text", [&] { title.text = "Level 13 of the very long and winding road home"; }},
        {"font size", [&] { title.fontSize = 60; }},
        {"colour",
         [&] {
             title.color = {0.2f, 0.4f, 0.6f, 1};
         }},
        {"bold", [&] { title.bold = true; }},
        {"alignment", [&] { title.alignment = UiAlignment::LowerRight; }},
        {"wrap off", [&] { title.wrap = false; }},
        {"box size",
         [&] {
             rect.sizeDelta = {250, 300};
         }},
        {"box position",
         [&] {
             rect.anchoredPosition = {40, -60};
         }},
        {"object scale",
         [&] {
             rect.object().SetLocalScale({2, 2, 1});
         }},
        {"window size", [&] { Device::SetScreen(720, 1280, 160); }},
        {"measurer", [&] { Ui::SetTextMeasurer(std::make_shared<EmMeasurer>()); }},
        {"group alpha", [&] { group.alpha = 0.5f; }},
        {"image gone: later commands move up", [&] { badge.SetEnabled(false); }},
        {"image back", [&] { badge.SetEnabled(true); }},
        {"sprite and fill dropped", [&] { badge.sprite.clear(), badge.fillAmount = 1; }},
        {"label emptied", [&] { score.text.clear(); }},
        {"text shorter", [&] { title.text = "L"; }},
        {"measurer reset", [&] { Ui::SetTextMeasurer(nullptr); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        check(name);
    }
}

}  // namespace
