// CustomToast: the in-game message strip. Show(message) puts the text in its label and plays one
// real-time sequence on its UI group: fade in over animaTime, stay showTime, fade out over
// animaTime (1.2 s with the defaults). A second Show stops the running sequence where it is and
// starts again from opacity 0 with the new text. The sequence runs in real time, so a toast
// plays out while the game time scale is 0. The group's opacity is 0 from onBegin until the first
// Show. Main thread only.
#pragma once

#include <string>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiGroup.h"

namespace ps {

class CustomToast : public Component {
public:
    Ref<UiGroup> canvasGroup;  // its opacity is animated
    Ref<Label> text;           // the message
    float showTime = 0.8f;     // [s] fully visible, real time, >= 0
    float animaTime = 0.2f;    // [s] length of the fade in and of the fade out, real time, >= 0

    // Shows `message` from opacity 0; stops a toast still running. Then lays the strip out at
    // once, so its size fits the new text in this frame.
    void Show(const std::string& message);

    void onBegin() override;

    static void Reflect(TypeBuilder<CustomToast>& t);
};

}  // namespace ps
