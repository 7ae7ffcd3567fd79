/*
 * Enters the text source component in the global type registry by name.
 */
#include "localization/LocalizationTypes.h"

#include "localization/QvTextSource.h"

namespace ps {

void RegisterLocalizationTypes() {
    TypeRegistry::Global().Register<QvTools::QvTextSource>("QvTextSource");
}

}  // namespace ps
