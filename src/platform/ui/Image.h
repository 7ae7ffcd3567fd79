// Image: a filled rectangle in its RectTransform's box: tint colour, an optional named sprite
// (the front end's atlas; "" = plain colour), a fill amount 0..1 drawn along a fill method,
// corner radius, and whether it is a raycast target for pointer events (on by default).
// Main thread only; tweens that target an image die when it is freed.
#pragma once

#include <string>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiAlignment.h"

namespace ps {

class Image : public Component {
public:
    static void Reflect(TypeBuilder<Image>& t);

    Color color{1.0f};
    std::string sprite;
    float fillAmount = 1.0f;  // [0..1]; values outside are clamped when drawn
    UiFillMethod fillMethod = UiFillMethod::Horizontal;
    float cornerRadius = 0.0f;  // [canvas units] >= 0
    bool raycastTarget = true;

    void SetFillAmount(float amount);  // clamps to 0..1; NaN is ignored
};

}  // namespace ps
