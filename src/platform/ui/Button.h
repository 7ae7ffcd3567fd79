// Button: raises its click events when a pointer is pressed and released over it while it is
// interactable (its own flag and every UiGroup above). onClick holds callbacks configured in
// scene data (and code subscriptions); OnClick is for code; both are raised, onClick first,
// synchronously in the Input phase. While pressed the Image on the same object is drawn tinted
// by pressedTint, while not interactable by disabledTint. Main thread only.
#pragma once

#include "platform/core/Event.h"
#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerHandlers.h"

namespace ps {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    static void Reflect(TypeBuilder<Button>& t);

    bool interactable = true;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};
    SceneEvent onClick;
    Event<> OnClick;

    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }
    // Colour multiplier for the button's image this frame.
    Color CurrentTint() const;
    // Raises the click events as a pointer click would (nothing when not interactable).
    void Click();

    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnPointerClick(const PointerEventData& event) override;
    void onDisabled() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

}  // namespace ps
