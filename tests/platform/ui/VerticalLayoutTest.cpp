/*
 * Checks where a vertical layout puts three rows on a board of known size, and how big it makes
 * them. The fixture builds canvas, board and rows; a test then changes order, activity or
 * alignment and lets the layout run, either through ForceRebuild or through a normal frame.
 * Positions are read back in canvas space.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/VerticalLayout.h"

using namespace ps;

namespace {

class VerticalLayoutTest : public test::UiTest {
protected:
    VerticalLayoutTest() {
        Canvas& canvas = MakeCanvas("Canvas");
        // A 600x1000 board centred on the canvas: top edge at canvas y 1460, left at 240.
        board = &MakeRect("Board", canvas.object(),
                          {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 1000}});
        layout = &board->object().AddComponent<VerticalLayout>();
        // In the order left, right, top, bottom: the tests expect 10 at the left edge, 20 at the
        // right, 30 at the top and 0 at the bottom.
        layout->padding = {10, 20, 30, 0};
        layout->spacing = 5;
        for (const char* name : {"A", "B", "C"})
            rows.push_back(&MakeRect(name, board->object(), {}));
        rows[0]->sizeDelta = {100, 40};
        rows[1]->sizeDelta = {200, 60};
        rows[2]->sizeDelta = {300, 80};
    }
    // Canvas y grows upwards and the rect's y is its lower edge, so the top is y plus height.
    float Top(const RectTransform& r) const { return r.canvasRect().y + r.canvasRect().height; }

    RectTransform* board;
    VerticalLayout* layout;
    std::vector<RectTransform*> rows;
};

TEST_F(VerticalLayoutTest, StacksChildrenInSiblingOrderAndFollowsSetSiblingIndex) {
    LayoutRebuilder::ForceRebuild(*board);
    EXPECT_FLOAT_EQ(Top(*rows[0]), 1460 - 30);
    EXPECT_FLOAT_EQ(Top(*rows[1]), 1460 - 30 - 40 - 5);
    EXPECT_FLOAT_EQ(Top(*rows[2]), 1460 - 30 - 40 - 5 - 60 - 5);
    EXPECT_FLOAT_EQ(rows[1]->canvasRect().x, 240 + 10);

    rows[2]->object().SetSiblingIndex(0);  // C first
    rows[1]->object().SetActive(false);    // inactive children take no room
    LayoutRebuilder::ForceRebuild(*board);
    EXPECT_FLOAT_EQ(Top(*rows[2]), 1430);
    EXPECT_FLOAT_EQ(Top(*rows[0]), 1430 - 80 - 5);
    // The 155 is top padding, C, one gap and A; inactive B adds neither its height nor a gap.
    EXPECT_FLOAT_EQ(layout->ContentHeight(), 30 + 80 + 5 + 40);
}

TEST_F(VerticalLayoutTest, TheFrameAppliesTheLayoutBeforeDrawing) {
    rows[0]->object().SetSiblingIndex(2);  // B, C, A
    // No ForceRebuild here: the new order has to be picked up by the frame itself.
    world.Step();
    EXPECT_FLOAT_EQ(Top(*rows[1]), 1430);
    EXPECT_FLOAT_EQ(Top(*rows[2]), 1430 - 60 - 5);
    EXPECT_FLOAT_EQ(Top(*rows[0]), 1430 - 60 - 5 - 80 - 5);
}

TEST_F(VerticalLayoutTest, AlignmentAndControlledSizes) {
    layout->childAlignment = UiAlignment::LowerRight;
    LayoutRebuilder::ForceRebuild(*board);
    EXPECT_FLOAT_EQ(rows[2]->canvasRect().y, 460);  // bottom padding 0
    // The row is 300 wide, so this compares its right edge with the board's right edge at 840 less
    // the padding.
    EXPECT_FLOAT_EQ(rows[2]->canvasRect().x + 300, 840 - 20);

    layout->controlChildWidth = true;
    layout->controlChildHeight = true;
    auto& label = rows[0]->object().AddComponent<Label>();
    label.text = "two\nlines";
    label.fontSize = 50;
    layout->childAlignment = UiAlignment::UpperLeft;
    LayoutRebuilder::ForceRebuild(*board);
    // A controlled width fills the board between the paddings, 570, in place of the row's own 100.
    EXPECT_FLOAT_EQ(rows[0]->canvasRect().width, 600 - 10 - 20);
    EXPECT_FLOAT_EQ(rows[0]->canvasRect().height, 100);  // two lines of 50 with the estimate
    EXPECT_FLOAT_EQ(rows[1]->canvasRect().height, 60);   // no content: keeps its height
    EXPECT_FLOAT_EQ(Top(*rows[1]), 1430 - 100 - 5);
}

}  // namespace
