/*
 * Finds or creates the shared text source and remembers it in a static pointer, which is cleared
 * on destruction or by the registered state reset.
 */
#include "localization/QvLocalizationManager.h"

#include <cassert>

#include "platform/core/StaticState.h"
#include "platform/scene/Engine.h"

namespace ps::QvTools {

struct LocalizationManagerReset {
    static void Reset() { QvLocalizationManager::instance = nullptr; }
};

namespace {
const bool registered = StaticState::Register([] { LocalizationManagerReset::Reset(); });
}  // namespace

QvLocalizationManager* QvLocalizationManager::Instance() {
    if (instance) return instance;
    Engine* engine = Engine::Current();
    assert(engine && "the localization manager needs a running engine");
    instance = engine->FindFirst<QvLocalizationManager>();
    if (instance) return instance;

    SceneObject& holder = engine->CreateObject(AUTO_OBJECT_NAME);
    QvLocalizationManager& created = holder.AddComponent<QvLocalizationManager>();
    // Resource and language mode are set before Init, which does the reading.
    created.resource = DEFAULT_RESOURCE;
    created.runtimeLanguageDefinition = true;
    instance = &created;
    created.Init(false);
    return instance;
}

void QvLocalizationManager::onDestroyed() {
    // Another manager being destroyed must not clear the pointer to the remembered one.
    if (instance == this) instance = nullptr;
}

}  // namespace ps::QvTools
