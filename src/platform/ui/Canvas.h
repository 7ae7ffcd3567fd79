// Canvas: the root of a UI tree, drawn as a screen-space overlay. Its children are laid out in
// canvas units: the reference resolution (portrait 1080x1920 by default) scaled to the window
// with a match-width-or-height blend, like common engines' scalers. The window size comes from
// Device::ScreenWidth/ScreenHeight, which the front end keeps current. Canvases draw in
// ascending sortOrder (ties in the order they were enabled). A Canvas below another Canvas acts
// as a plain rectangle of its parent's tree. Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/RectFrame.h"

namespace ps {

class Canvas : public Component {
public:
    static void Reflect(TypeBuilder<Canvas>& t);

    Vec2 referenceResolution{1080.0f, 1920.0f};  // [canvas units] both > 0
    // 0 = scale by width only, 1 = by height only; in between blends the two (in log space).
    float matchWidthOrHeight = 0.5f;
    std::int32_t sortOrder = 0;
    // [canvas units] The least room the layout was made to fit (0 = no limit): a userScale above
    // 1 is held to what keeps the canvas at least this big, and never below 1.
    Vec2 minimumSize{0.0f, 0.0f};
    // The player's UI scale (1 = as designed), multiplied into scaleFactor() as far as
    // minimumSize leaves room. Set by the game from its settings, never scene data; a value that
    // is not finite and positive counts as 1.
    float userScale = 1.0f;

    // Window pixels per canvas unit for the current window, times appliedUserScale().
    float scaleFactor() const;
    // The part of userScale the window has room for.
    float appliedUserScale() const;
    // Size of the canvas in canvas units (the window divided by the scale factor).
    Vec2 size() const;
    // The canvas's rectangle in window pixels (the whole window for an overlay).
    UiRect pixelRect() const;
    // The frame children are laid out in.
    RectFrame RootFrame() const;
    // True when no ancestor holds a Canvas: this one starts a UI tree.
    bool IsRoot() const;

    // Active root canvases in draw order (ascending sortOrder, stable).
    static std::vector<Canvas*> RootsInDrawOrder();
    // Calls visit(Canvas&) for each of them in that order without building a list (the UI
    // systems run it every frame). A canvas enabled during the walk may be left out.
    template <typename Visit>
    static void ForEachRootInDrawOrder(Visit&& visit);

    void onEnabled() override;
    void onDisabled() override;
    ~Canvas() override;

private:
    static const std::vector<Canvas*>& EnabledInOrder();
};

template <typename Visit>
void Canvas::ForEachRootInDrawOrder(Visit&& visit) {
    const std::vector<Canvas*>& list = EnabledInOrder();
    const auto drawn = [](const Canvas& c) { return c.IsActiveAndEnabled() && c.IsRoot(); };
    // One sort order at a time from the lowest; within one, in enable order. The list is walked
    // by index: a visit may disable canvases. `done`: every sort order up to it has been drawn.
    std::int64_t done = std::numeric_limits<std::int64_t>::min();
    for (;;) {
        bool found = false;
        std::int32_t next = 0;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->sortOrder > done && (!found || list[i]->sortOrder < next) &&
                drawn(*list[i]))
                next = list[i]->sortOrder, found = true;
        if (!found) return;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]->sortOrder == next && drawn(*list[i])) visit(*list[i]);
        done = next;
    }
}

}  // namespace ps
