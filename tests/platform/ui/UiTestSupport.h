// Shared fixture for the UI tests: a headless world with the UI types registered and installed,
// a 540x960 window (half the 1080x1920 reference, so one canvas unit is half a pixel) and
// builders for canvases and rectangles.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Device.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PointerHandlers.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiTypes.h"
#include "support/TestWorld.h"

namespace ps::test {

struct RectSetup {
    Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0.0f}, size{100.0f};
};

class UiTest : public testing::Test {
protected:
    UiTest() {
        RegisterUiTypes();
        Device::SetScreen(540, 960, 160);
        Ui::Install(world.engine());
    }

    Canvas& MakeCanvas(const std::string& name, int sortOrder = 0) {
        SceneObject& o = world.Create(name);
        o.AddComponent<RectTransform>();
        Canvas& canvas = o.AddComponent<Canvas>();
        canvas.sortOrder = sortOrder;
        return canvas;
    }
    RectTransform& MakeRect(const std::string& name, SceneObject& parent, const RectSetup& s) {
        auto& rect = world.Create(name, &parent).AddComponent<RectTransform>();
        rect.anchorMin = s.anchorMin;
        rect.anchorMax = s.anchorMax;
        rect.pivot = s.pivot;
        rect.anchoredPosition = s.position;
        rect.sizeDelta = s.size;
        return rect;
    }
    // A raycast-target image of `size` canvas units centred at `centre` (canvas units from the
    // canvas centre).
    Image& MakeImage(const std::string& name, SceneObject& parent, Vec2 centre, Vec2 size) {
        return MakeRect(name, parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, centre, size})
            .object()
            .AddComponent<Image>();
    }
    UiEventSystem& events() { return *world.engine().GetSystem<UiEventSystem>(); }
    void Pointer(PointerEvent::Phase phase, Vec2 window, int id = 0) {
        events().InjectPointer({id, phase, window, nullptr});
    }

    TestWorld world;
};

// Logs every pointer event it receives as "<name>.<kind>".
class PointerLog : public Component,
                   public IPointerDownHandler,
                   public IDragHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler {
public:
    explicit PointerLog(std::vector<std::string>* out) : out_(out) {}
    void OnPointerDown(const PointerEventData&) override { Add("down"); }
    void OnDrag(const PointerEventData& e) override { Add("drag"), lastDrag = e; }
    void OnPointerUp(const PointerEventData&) override { Add("up"); }
    void OnPointerClick(const PointerEventData&) override { Add("click"); }
    PointerEventData lastDrag;

private:
    void Add(const char* kind) { out_->push_back(object().name() + "." + kind); }
    std::vector<std::string>* out_;
};

}  // namespace ps::test
