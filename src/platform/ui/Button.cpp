/*
 * Turns pointer events into a pressed flag and click events. The flag feeds the tint but not
 * Click, which checks the interactable state afresh.
 */
#include "platform/ui/Button.h"

#include "platform/ui/UiGroup.h"

namespace ps {

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable);
    t.Field("pressedTint", &Button::pressedTint);
    t.Field("disabledTint", &Button::disabledTint);
    t.Field("onClick", &Button::onClick);
    t.Operation("Click", &Button::Click);
}

bool Button::IsInteractable() const {
    return interactable && UiGroup::EffectiveAt(object()).interactable;
}

Color Button::CurrentTint() const {
    // Tested first, so a button that stops being interactable while held shows disabledTint even
    // though pressed_ is still set.
    if (!IsInteractable()) return disabledTint;
    return pressed_ ? pressedTint : Color(1.0f);
}

void Button::Click() {
    if (!IsInteractable() || !IsActiveAndEnabled()) return;
    onClick.Raise();
    OnClick.Raise();
}

void Button::OnPointerDown(const PointerEventData&) {
    pressed_ = IsInteractable();
}
void Button::OnPointerUp(const PointerEventData&) {
    pressed_ = false;
}
void Button::OnPointerClick(const PointerEventData&) {
    Click();
}

}  // namespace ps
