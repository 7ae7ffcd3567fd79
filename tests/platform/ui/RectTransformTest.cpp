/*
 * Checks how anchors, pivot, offset and size become rectangles in canvas units and in window
 * pixels, and how window points turn back into local and world points. Most tests build a small
 * canvas in the fixture's 540x960 window, change a field and read the rectangle again at once,
 * with no frame step in between. Canvas rectangles have a bottom-left origin and pixel rectangles
 * a top-left one, so their y values differ by a flip as well as by the scale. The last two tests
 * set the fields through scene JSON, one with good data and one with bad.
 */
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "platform/ui/RectUtility.h"

using namespace ps;
using ps::test::RectSetup;

namespace {

// The tolerance is absolute because the values come out of float scaling and offsets. A mismatch
// is not fatal, so the four numbers are reported together.
void ExpectRect(const UiRect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

class RectTransformTest : public test::UiTest {};

TEST_F(RectTransformTest, AnchorsPivotAndSizeGiveTheRectangle) {
    struct Case {
        const char* what;
        RectSetup setup;
        UiRect canvas;  // canvas units, bottom-left origin
    };
    // The anchors span a part of the 1080x1920 canvas, the size is added to that span, and the
    // pivot is the point of the result that the offset places. Stretched: 1080 - 100 = 980 wide,
    // which leaves 50 on each side. Offset pivot: 540 - 0.25 * 100 = 515 and 960 - 0.75 * 100 =
    // 885.
    const Case cases[] = {
        {"centred",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 200}},
         {490, 860, 100, 200}},
        {"stretched with margins",
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -200}},
         {50, 100, 980, 1720}},
        {"top-left corner", {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}}, {10, 1850, 100, 50}},
        {"bottom-right corner",
         {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {200, 100}},
         {870, 10, 200, 100}},
        {"top strip", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {-40, 150}}, {20, 1770, 1040, 150}},
        {"offset pivot",
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 0.75f}, {0, 0}, {100, 100}},
         {515, 885, 100, 100}},
    };
    Canvas& canvas = MakeCanvas("Canvas");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform& rect = MakeRect(c.what, canvas.object(), c.setup);
        ExpectRect(rect.canvasRect(), c.canvas.x, c.canvas.y, c.canvas.width, c.canvas.height);
        // 540x960 window: half a pixel per unit, y flipped to a top-left origin.
        ExpectRect(rect.pixelRect(), c.canvas.x / 2, (1920 - c.canvas.y - c.canvas.height) / 2,
                   c.canvas.width / 2, c.canvas.height / 2);
    }
}

TEST_F(RectTransformTest, ChildrenFollowTheParentRectangleAndItsScale) {
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& parent = MakeRect(
        "Parent", canvas.object(), {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 200}});
    RectTransform& child =
        MakeRect("Child", parent.object(), {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {20, 20}});
    // The parent's lower-left corner is at (540 - 50, 960 - 100) = (490, 860), and the child sits
    // 10 units in from it on both axes.
    ExpectRect(child.canvasRect(), 500, 870, 20, 20);

    parent.object().SetLocalScale({2, 2, 1});  // scales around the parent's pivot
    // The child's corner was 40 left of and 90 below the pivot at (540, 960). Doubled, that gives
    // 540 - 80 = 460 and 960 - 180 = 780.
    ExpectRect(child.canvasRect(), 460, 780, 40, 40);

    parent.anchoredPosition = {100, 0};
    // The offset is measured in the unscaled canvas, so the child moves by 100 and not by 200.
    ExpectRect(child.canvasRect(), 560, 780, 40, 40);
}

TEST_F(RectTransformTest, CanvasScalesTheReferenceResolutionToTheWindow) {
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& box = MakeRect("Box", canvas.object(),
                                  {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200}});

    // 540/1080 and 960/1920 are both 0.5, so the blend between width and height has no effect yet.
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 0.5f);
    ExpectRect(canvas.pixelRect(), 0, 0, 540, 960);
    ExpectRect(box.pixelRect(), 220, 430, 100, 100);

    // A square window: width says 1, height says 0.5625; the blend is taken in log space.
    Device::SetScreen(1080, 1080, 160);
    // Halfway in log space is the geometric mean: sqrt(1 * 0.5625) = 0.75. The canvas is then 1440
    // units wide and the 200-unit box 150 pixels.
    EXPECT_NEAR(canvas.scaleFactor(), std::sqrt(1080.0f / 1920.0f), 1e-5f);
    EXPECT_NEAR(canvas.size().x, 1080 / canvas.scaleFactor(), 1e-2f);
    ExpectRect(canvas.pixelRect(), 0, 0, 1080, 1080);
    const float side = 200 * canvas.scaleFactor();
    ExpectRect(box.pixelRect(), 540 - side / 2, 540 - side / 2, side, side);

    canvas.matchWidthOrHeight = 0;  // width only
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
    canvas.matchWidthOrHeight = 1;  // height only
    EXPECT_FLOAT_EQ(canvas.scaleFactor(), 0.5625f);
}

TEST_F(RectTransformTest, ScreenPointsConvertToLocalAndWorldPoints) {
    Canvas& canvas = MakeCanvas("Canvas");
    RectTransform& rect = MakeRect("Rect", canvas.object(),
                                   {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 200}});

    // Starts away from zero, so a call that left it untouched would fail the checks for the
    // centre.
    Vec2 local{-1};
    ASSERT_TRUE(ScreenPointToLocalPointInRectangle(rect, {270, 480}, nullptr, local));
    EXPECT_NEAR(local.x, 0, 1e-4f);
    EXPECT_NEAR(local.y, 0, 1e-4f);
    // 25 px right and 50 px up on screen: 50 and 100 canvas units, y up.
    ASSERT_TRUE(ScreenPointToLocalPointInRectangle(rect, {295, 430}, nullptr, local));
    EXPECT_NEAR(local.x, 50, 1e-4f);
    EXPECT_NEAR(local.y, 100, 1e-4f);

    Vec3 point{0};
    ASSERT_TRUE(ScreenPointToWorldPointInRectangle(rect, {300, 400}, nullptr, point));
    // World points are window pixels with y up, hence 960 - 400 = 560.
    EXPECT_EQ(point, Vec3(300, 560, 0));
    rect.SetPosition(point);  // the pivot lands under the pointer
    // The anchors sit at the canvas centre, pixel (270, 480), and a pixel is two units: (300 -
    // 270) * 2 = 60 and (560 - 480) * 2 = 160.
    EXPECT_NEAR(rect.anchoredPosition.x, 60, 1e-3f);
    EXPECT_NEAR(rect.anchoredPosition.y, 160, 1e-3f);
    EXPECT_NEAR(rect.position().x, 300, 1e-3f);
    EXPECT_NEAR(rect.position().y, 560, 1e-3f);

    // Outside any canvas nothing converts.
    auto& loose = world.Create("Loose").AddComponent<RectTransform>();
    EXPECT_FALSE(ScreenPointToLocalPointInRectangle(loose, {1, 1}, nullptr, local));
    EXPECT_FALSE(ScreenPointToWorldPointInRectangle(loose, {1, 1}, nullptr, point));
}

TEST_F(RectTransformTest, FieldsLoadFromSceneData) {
    // The anchors come as arrays and the pivot as an object with x and y, so both spellings are
    // covered. 540/720 and 960/1280 are both 0.75, which keeps the canvas 720 units wide for the
    // bottom strip to fill.
    world.LoadScene("Ui", R"({"objects": [{"name": "Canvas", "components": [
        {"type": "RectTransform"}, {"type": "Canvas", "sortOrder": 3, "referenceResolution": [720, 1280]}],
        "children": [{"name": "Box", "components": [{"type": "RectTransform",
            "anchorMin": [0, 0], "anchorMax": [1, 0], "pivot": {"x": 0.5, "y": 0}, "sizeDelta": [0, 80]}]}]}]})");
    ASSERT_FALSE(world.engine().fatalError()) << *world.engine().fatalError();
    auto* canvas = world.engine().FindFirst<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortOrder, 3);
    EXPECT_EQ(canvas->referenceResolution, Vec2(720, 1280));
    auto* box = canvas->object().FindChild("Box")->GetComponent<RectTransform>();
    EXPECT_EQ(box->pivot, Vec2(0.5f, 0));
    ExpectRect(box->canvasRect(), 0, 0, 720, 80);
}

TEST_F(RectTransformTest, AMalformedVec2NamesTheField) {
    world.assets().Write("scenes/Bad.json", R"({"objects": [{"name": "Canvas", "components": [
        {"type": "RectTransform", "pivot": [0.5]}]}]})");
    const std::string error = world.engine().ValidateScene("Bad");
    // Only the field name and the expected count are looked for, so the rest of the message may be
    // reworded freely.
    EXPECT_NE(error.find("pivot"), std::string::npos) << error;
    EXPECT_NE(error.find("2 numbers"), std::string::npos) << error;
}

}  // namespace
