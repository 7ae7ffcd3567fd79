/*
 * Lets the player change stored settings and shows the result. A click runs its change on
 * StaticData and then Refresh, which reads everything back, so the labels never rely on what the
 * click meant to set. Refresh also runs at the end of onBegin and whenever the panel is enabled.
 */
#include "screens/SettingsPanel.h"

#include <string>

#include "localization/GameText.h"
#include "localization/QvLocalizationManager.h"
#include "persistence/StaticData.h"
#include "ui/GuiManager.h"

namespace ps {

namespace {
std::string OnOff(bool on) {
    using QvTools::GameText;
    return std::string(QvTools::QvLocalizationManager::Instance()->GetLocalText(on ? GameText::ON : GameText::OFF));
}
}  // namespace

void SettingsPanel::Reflect(TypeBuilder<SettingsPanel>& t) {
    ReflectAs(t);
    t.Field("_close", &SettingsPanel::_close);
    t.Field("_palette", &SettingsPanel::_palette);
    t.Field("_paletteValue", &SettingsPanel::_paletteValue);
    t.Field("_scaleDown", &SettingsPanel::_scaleDown);
    t.Field("_scaleUp", &SettingsPanel::_scaleUp);
    t.Field("_scaleValue", &SettingsPanel::_scaleValue);
    t.Field("_motion", &SettingsPanel::_motion);
    t.Field("_motionValue", &SettingsPanel::_motionValue);
}

void SettingsPanel::Refresh() {
    if (Label* value = _paletteValue.get()) value->text = OnOff(StaticData::ColourBlindPalette());
    if (Label* value = _motionValue.get()) value->text = OnOff(StaticData::ReducedMotion());
    const std::int32_t scale = StaticData::UiScalePercent();
    if (Label* value = _scaleValue.get()) value->text = std::to_string(scale) + "%";
    // Strict comparisons: at exactly the minimum or maximum the matching button goes dead, while
    // the other stays usable as long as the two limits differ.
    if (Button* down = _scaleDown.get()) down->interactable = scale > StaticData::kUiScaleMin;
    if (Button* up = _scaleUp.get()) up->interactable = scale < StaticData::kUiScaleMax;
}

void SettingsPanel::onBegin() {
    // Handlers hold the panel by Ref and check it at click time, since the button's subscription
    // may outlast the panel.
    const Ref<SettingsPanel> self(this);
    // `change` is a plain function pointer, so the lambdas passed in cannot capture. The inner
    // handler copies it and `self`, because the locals of onBegin are gone when a click arrives.
    const auto wire = [&](const Ref<Button>& button, void (*change)()) {
        if (Button* b = button.get())
            b->OnClick.Subscribe([self, change] {
                change();
                if (SettingsPanel* panel = self.get()) panel->Refresh();
            });
    };
    wire(_palette, [] { StaticData::SetColourBlindPalette(!StaticData::ColourBlindPalette()); });
    wire(_motion, [] { StaticData::SetReducedMotion(!StaticData::ReducedMotion()); });
    // The step starts from the value stored at click time, so repeated clicks add up.
    wire(_scaleDown, [] { StaticData::SetUiScalePercent(StaticData::UiScalePercent() - StaticData::kUiScaleStep); });
    wire(_scaleUp, [] { StaticData::SetUiScalePercent(StaticData::UiScalePercent() + StaticData::kUiScaleStep); });
    if (Button* close = _close.get())
        close->OnClick.Subscribe([] {
            if (GuiManager* gui = GuiManager::Instance()) gui->HideScreen<SettingsPanel>();
        });
    Refresh();
}

}  // namespace ps
