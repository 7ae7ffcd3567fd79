/*
 * Enters four localization component types in the global type registry, each under its class name
 * without the namespace.
 */
#include "localization/RegisterLocalizationTypes.h"

#include "localization/GUILocalizationTool.h"
#include "localization/QvLocalizationManager.h"
#include "localization/QvLocalizeMe.h"
#include "localization/QvTextSource.h"

namespace ps {

void RegisterLocalizationTypes() {
    auto& types = TypeRegistry::Global();
    // The name is a plain literal, so renaming the class does not change the name it is registered
    // under.
    types.Register<QvTools::QvTextSource>("QvTextSource");
    types.Register<QvTools::QvLocalizationManager>("QvLocalizationManager");
    types.Register<QvTools::QvLocalizeMe>("QvLocalizeMe");
    types.Register<QvTools::GUILocalizationTool>("GUILocalizationTool");
}

}  // namespace ps
