/*
 * Writes the shared manager's text for a key into a label, with one template serving both label
 * kinds.
 */
#include "localization/Localized.h"

#include "localization/QvLocalizationManager.h"
#include "platform/core/Log.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichLabel.h"

namespace ps::QvTools {

namespace {

template <typename L>
void SetText(L* label, const std::string& key) {
    // Checked before Instance() is called, so an entry without a label never creates the manager.
    if (!label) {
        log::Error("Localized entry '{}' has no label to write", key);
        return;
    }
    label->text = QvLocalizationManager::Instance()->GetLocalText(key);
}

}  // namespace

void LocalizedText::Localize() {
    SetText(text.get(), key);
}
void LocalizedTextMP::Localize() {
    SetText(text.get(), key);
}

}  // namespace ps::QvTools
