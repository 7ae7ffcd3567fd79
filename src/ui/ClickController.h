// ClickController: gives every button on its object and below it (inactive ones included) a click
// sound. The buttons are collected once, at onCreate; a button added below later gets no sound.
// The sound is added next to each button's existing onClick handlers. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"

namespace ps {

class Button;

class ClickController : public Component {
public:
    std::string _clickSound;            // clip played on every click; "" = silence
    std::vector<Ref<Button>> _buttons;  // filled at onCreate

    // Plays _clickSound once (UI category, volume 1, not looped) if it is set.
    void PlaySound();

    // Buttons that outlive the controller click silently (they hold it by Ref).
    void onCreate() override;

    static void Reflect(TypeBuilder<ClickController>& t) {
        t.Field("_clickSound", &ClickController::_clickSound);
        t.Operation("PlaySound", &ClickController::PlaySound);
    }
};

}  // namespace ps
