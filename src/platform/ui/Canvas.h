// Canvas: the root of a UI tree, drawn as a screen-space overlay. Its children are laid out in
// canvas units: the reference resolution (portrait 1080x1920 by default) scaled to the window
// with a match-width-or-height blend, like common engines' scalers. The window size comes from
// Device::ScreenWidth/ScreenHeight, which the front end keeps current. Canvases draw in
// ascending sortOrder (ties in the order they were enabled). A Canvas below another Canvas acts
// as a plain rectangle of its parent's tree. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/registry/TypeRegistry.h"
#include "platform/ui/RectFrame.h"

namespace ps {

class Canvas : public Component {
public:
    static void Reflect(TypeBuilder<Canvas>& t);

    Vec2 referenceResolution{1080.0f, 1920.0f};  // [canvas units] both > 0
    // 0 = scale by width only, 1 = by height only; in between blends the two (in log space).
    float matchWidthOrHeight = 0.5f;
    std::int32_t sortOrder = 0;

    // Window pixels per canvas unit for the current window.
    float scaleFactor() const;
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

    void onEnabled() override;
    void onDisabled() override;
    ~Canvas() override;
};

}  // namespace ps
