// GUILocalizationTool: localizes a configured list of labels in one go at onBegin (and whenever
// Localize() is called): every plain-label entry in order, then every rich-label entry in order,
// each through the shared QvLocalizationManager. Main thread only.
#pragma once

#include <vector>

#include "localization/Localized.h"
#include "platform/scene/Component.h"

namespace ps::QvTools {

class GUILocalizationTool : public Component {
public:
    std::vector<LocalizedText> localizedTexts;
    std::vector<LocalizedTextMP> localizedTextMPs;

    void Localize() {
        for (LocalizedText& entry : localizedTexts) entry.Localize();
        for (LocalizedTextMP& entry : localizedTextMPs) entry.Localize();
    }
    void onBegin() override { Localize(); }

    static void Reflect(TypeBuilder<GUILocalizationTool>& t) {
        t.Field("localizedTexts", &GUILocalizationTool::localizedTexts);
        t.Field("localizedTextMPs", &GUILocalizationTool::localizedTextMPs);
        t.Operation("Localize", &GUILocalizationTool::Localize);
    }
};

}  // namespace ps::QvTools
