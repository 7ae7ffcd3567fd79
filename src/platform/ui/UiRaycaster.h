// UiRaycaster: finds the topmost UI object under a window point. Candidates are objects with an
// enabled Image or Label whose raycastTarget is set, active in the hierarchy, under an active
// root canvas and not below a UiGroup that does not catch input; the topmost is the last one in
// draw order (canvas sort order, then hierarchy order, children over parents). Main thread only;
// keeps a scratch list, so one raycaster serves one caller at a time.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/UiDrawData.h"

namespace ps {

class SceneObject;
struct RectFrame;

class UiRaycaster {
public:
    // Null when nothing is hit. `window` is in window pixels, top-left origin.
    SceneObject* Raycast(Vec2 window);

private:
    struct Target {
        SceneObject* object;
        UiRect rect;
    };
    void Collect(SceneObject& object, const RectFrame& parent);
    std::vector<Target> targets_;
};

}  // namespace ps
