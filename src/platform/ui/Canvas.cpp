/*
 * Turns the window size, the reference resolution and a capped user scale into one scale factor,
 * from which the canvas size and root frame are derived. The window is read again on each call, so
 * a resize shows at the next query. Enabled canvases add themselves to a shared list and leave it
 * when disabled or destroyed; the draw order is picked from that list and sorted.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Device.h"
#include "platform/core/StaticState.h"

namespace ps {

namespace {

// Enabled canvases in enable order; cleared with the rest of the process-wide state in tests.
std::vector<Canvas*>& Enabled() {
    static std::vector<Canvas*> list;
    // The static initialiser runs once, so the reset is registered on first use and not again.
    static const bool registered = StaticState::Register([] { list.clear(); });
    (void)registered;
    return list;
}

// At least 1 pixel per side, which keeps zero out of the logarithms and divisions below.
Vec2 WindowSize() {
    return {static_cast<float>(std::max(1, Device::ScreenWidth())),
            static_cast<float>(std::max(1, Device::ScreenHeight()))};
}

// The reference scaler's answer: the reference resolution fitted to the window.
float ReferenceScale(const Vec2& referenceResolution, float matchWidthOrHeight) {
    const Vec2 window = WindowSize();
    const Vec2 reference{referenceResolution.x > 0 ? referenceResolution.x : 1080.0f,
                         referenceResolution.y > 0 ? referenceResolution.y : 1920.0f};
    const float match =
        std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
    // Blending logarithms lets opposite changes cancel: a window twice as wide and half as high as
    // the reference gives 1 and -1, so a match of 0.5 yields 2^0 = 1, where averaging 2 and 0.5
    // would give 1.25.
    const float logWidth = std::log2(window.x / reference.x);
    const float logHeight = std::log2(window.y / reference.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Field("referenceResolution", &Canvas::referenceResolution).AtLeast(0).AtMost(limits::kUiSize);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).AtLeast(0).AtMost(1);
    t.Field("sortOrder", &Canvas::sortOrder);
    t.Field("minimumSize", &Canvas::minimumSize).AtLeast(0).AtMost(limits::kUiSize);
}

float Canvas::scaleFactor() const {
    return ReferenceScale(referenceResolution, matchWidthOrHeight) * appliedUserScale();
}

float Canvas::appliedUserScale() const {
    const float user = std::isfinite(userScale) && userScale > 0.0f ? userScale : 1.0f;
    if (user <= 1.0f) return user;
    const Vec2 window = WindowSize();
    const float base = ReferenceScale(referenceResolution, matchWidthOrHeight);
    float room = user;
    // Caps the scale where the canvas would shrink below its minimum: window 1080, base 1 and
    // minimum 900 turn a user scale of 1.5 into 1.2. A minimum of 1200 gives 0.9, which the return
    // lifts to 1.
    if (minimumSize.x > 0.0f) room = std::min(room, window.x / (base * minimumSize.x));
    if (minimumSize.y > 0.0f) room = std::min(room, window.y / (base * minimumSize.y));
    return std::max(1.0f, room);
}

Vec2 Canvas::size() const {
    return WindowSize() / scaleFactor();
}

UiRect Canvas::pixelRect() const {
    const Vec2 window = WindowSize();
    return {0.0f, 0.0f, window.x, window.y};
}

RectFrame Canvas::RootFrame() const {
    const Vec2 window = WindowSize();
    const float scale = scaleFactor();
    RectFrame frame;
    frame.size = window / scale;
    // Local coordinates are centred: a 1080x1920 canvas runs from (-540, -960), with its origin at
    // mid-window.
    frame.min = -0.5f * frame.size;
    frame.origin = 0.5f * window;
    frame.scale = Vec2(scale);
    frame.screenHeight = window.y;
    return frame;
}

bool Canvas::IsRoot() const {
    for (SceneObject* o = object().parent(); o; o = o->parent())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

std::vector<Canvas*> Canvas::RootsInDrawOrder() {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : Enabled())
        if (canvas->IsActiveAndEnabled() && canvas->IsRoot()) roots.push_back(canvas);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return roots;
}

const std::vector<Canvas*>& Canvas::EnabledInOrder() {
    return Enabled();
}

void Canvas::onEnabled() {
    auto& list = Enabled();
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
}

void Canvas::onDisabled() {
    std::erase(Enabled(), this);
}

Canvas::~Canvas() {
    // Covers destruction without a preceding onDisabled, which would leave a dangling pointer;
    // erasing an absent entry does nothing.
    std::erase(Enabled(), this);
}

}  // namespace ps
