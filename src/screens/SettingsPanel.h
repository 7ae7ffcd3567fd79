// SettingsPanel: the accessibility settings, opened from the main menu: a colour-blind-safe
// fighter palette (with name tags and floor rings, screens/FighterMarks.h), the UI scale and
// reduced motion. Each change is stored at once through StaticData and the value labels show
// what the store now answers, so a refused write is seen as such. A popup like the win and lose
// ones; its buttons are wired at onBegin. Main thread only.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "ui/GuiScreen.h"

namespace ps {

class SettingsPanel : public GuiScreen {
public:
    Ref<Button> _close;
    Ref<Button> _palette;  // toggles the colour-blind-safe palette
    Ref<Label> _paletteValue;
    Ref<Button> _scaleDown, _scaleUp;  // a step of StaticData::kUiScaleStep each
    Ref<Label> _scaleValue;            // "120%"
    Ref<Button> _motion;               // toggles reduced motion
    Ref<Label> _motionValue;

    // Writes the value labels from the store and disables a scale button at its limit.
    void Refresh();

    void onEnabled() override { Refresh(); }
    void onBegin() override;

    static void Reflect(TypeBuilder<SettingsPanel>& t);
};

}  // namespace ps
