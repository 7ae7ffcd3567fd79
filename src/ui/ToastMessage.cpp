/*
 * Sends a toast text to the log and the scene's toast strip. Both lookups try their remembered Ref
 * first and search the engine only when it is empty; the service is created if missing, the strip
 * is not.
 */
#include "ui/ToastMessage.h"

#include <cassert>

#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/scene/Engine.h"

namespace ps {

namespace {
// Runs during static initialization; the constant only gives the registration call a place at
// namespace scope.
const bool registered = StaticState::Register([] { ToastMessage::ResetForTests(); });

Engine& CurrentEngine() {
    Engine* engine = Engine::Current();
    assert(engine && "the toast service needs a running engine");
    return *engine;
}
}  // namespace

void ToastMessage::ResetForTests() {
    m_instance = nullptr;
    m_customToastInstance = nullptr;
}

ToastMessage* ToastMessage::Instance() {
    if (ToastMessage* known = m_instance.get()) return known;
    Engine& engine = CurrentEngine();
    // Searching before creating keeps a service already placed in a scene from being duplicated.
    ToastMessage* found = engine.FindFirst<ToastMessage>();
    if (!found) found = &engine.CreateObject(AUTO_OBJECT_NAME).AddComponent<ToastMessage>();
    m_instance = found;
    return found;
}

CustomToast* ToastMessage::CustomToastInstance() {
    if (CustomToast* known = m_customToastInstance.get()) return known;
    CustomToast* found = CurrentEngine().FindFirst<CustomToast>();
    // A failed search stores null, so the next call searches again and finds a strip loaded later.
    m_customToastInstance = found;
    return found;
}

void ToastMessage::ShowCustom(const std::string& message) {
    if (CustomToast* toast = CustomToastInstance()) toast->Show(message);
}

void ToastMessage::ShowNative(const std::string& message) {
    ToastMessage* service = Instance();
    service->toastString = message;
    // The desktop has no system toast: the log and the in-game strip stand in for it.
    log::Info("Toast: {}", service->toastString);
    ShowCustom(service->toastString);
}

}  // namespace ps
