/*
 * Enters the UI component types in the global type registry, each under a fixed name.
 */
#include "platform/ui/UiTypes.h"

#include "platform/registry/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/VerticalLayout.h"

namespace ps {

// The names are plain strings, separate from the class names, so renaming a class leaves its
// registered name as it was.
void RegisterUiTypes() {
    auto& types = TypeRegistry::Global();
    types.Register<Canvas>("Canvas");
    types.Register<RectTransform>("RectTransform");
    types.Register<Label>("Label");
    types.Register<RichLabel>("RichLabel");
    types.Register<Image>("Image");
    types.Register<Button>("Button");
    types.Register<UiGroup>("UiGroup");
    types.Register<VerticalLayout>("VerticalLayout");
}

}  // namespace ps
