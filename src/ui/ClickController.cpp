/*
 * Walks the object tree once, depth first, and subscribes a sound handler to each button found.
 */
#include "ui/ClickController.h"

#include "platform/audio/SoundSystem.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"

namespace ps {

namespace {

void CollectButtons(const SceneObject& object, std::vector<Ref<Button>>& out) {
    for (Button* button : object.GetComponents<Button>()) out.emplace_back(button);
    // A destroyed child is skipped together with everything below it.
    for (const SceneObject* child : object.children())
        if (!child->IsDestroyed()) CollectButtons(*child, out);
}

}  // namespace

void ClickController::onCreate() {
    _buttons.clear();
    CollectButtons(object(), _buttons);
    for (const Ref<Button>& button : _buttons)
        button->onClick.Subscribe([self = Ref<ClickController>(this)] {
            if (ClickController* controller = self.get()) controller->PlaySound();
        });
}

void ClickController::PlaySound() {
    if (_clickSound.empty()) return;
    SoundOf(engine()).Play(_clickSound,
                          PlayParams{.volume = 1.0f, .loop = false, .category = SoundCategory::UI});
}

}  // namespace ps
