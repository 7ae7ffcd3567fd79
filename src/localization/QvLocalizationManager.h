// QvLocalizationManager: the game's shared text source, the one every screen and label asks when
// it has no source of its own. Instance() finds one in the loaded scenes on first use, or creates
// "Auto_QvLocalizationManager" (resource "Localization", device language) in the active scene.
// The remembered manager is forgotten when it is destroyed (with its scene), so the next scene
// finds or creates its own. Main thread only; needs a current Engine.
#pragma once

#include "localization/QvTextSource.h"

namespace ps::QvTools {

class QvLocalizationManager : public QvTextSource {
public:
    static constexpr const char* AUTO_OBJECT_NAME = "Auto_QvLocalizationManager";
    static constexpr const char* DEFAULT_RESOURCE = "Localization";

    // The shared manager: the remembered one, else the first in the loaded scenes, else a new one
    // (read at once with Init(false)).
    static QvLocalizationManager* Instance();

    void onDestroyed() override;

    static void Reflect(TypeBuilder<QvLocalizationManager>& t) { QvTextSource::Reflect(t); }

private:
    static inline QvLocalizationManager* instance = nullptr;
    friend struct LocalizationManagerReset;
};

}  // namespace ps::QvTools
