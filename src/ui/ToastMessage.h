// ToastMessage: the toast service, reached only through its static members. ShowCustom shows a
// message in the scene's toast strip (CustomToast) and does nothing when the scene has none.
// ShowNative is the device's own short system toast on Android. The desktop has no system
// toast: there it logs the message at info level and shows it in the toast strip, so the player
// still sees it. Instance() finds the service in the loaded scenes or creates
// "Auto_ToastMessage" in the active scene. Both remembered objects are held by Ref and are
// looked up again once their scene is gone. Main thread only; needs a current Engine.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "ui/CustomToast.h"

namespace ps {

class ToastMessage : public Component {
public:
    static constexpr const char* AUTO_OBJECT_NAME = "Auto_ToastMessage";

    // Handles of the device's activity class, its current activity and that activity's
    // application context, used by the native toast. Looked up at onCreate on Android; 0 on the
    // desktop, which has no such objects (and nothing to do at onCreate).
    using NativeHandle = std::uintptr_t;
    NativeHandle activityClass = 0;
    NativeHandle currentActivity = 0;
    NativeHandle context = 0;

    std::string toastString;  // the message of the native toast being shown

    // The remembered service, else the first in the loaded scenes, else a new one on a new
    // object "Auto_ToastMessage".
    static ToastMessage* Instance();
    // The remembered toast strip, else the first in the loaded scenes, else null.
    static CustomToast* CustomToastInstance();
    // Show(message) on CustomToastInstance(); nothing when there is none.
    static void ShowCustom(const std::string& message);
    // Stores the message in Instance()->toastString and shows it: the system toast on Android;
    // on the desktop an info line in the log and the toast strip.
    static void ShowNative(const std::string& message);

    static void ResetForTests();
    static void Reflect(TypeBuilder<ToastMessage>&) {}

private:
    static inline Ref<ToastMessage> m_instance;
    static inline Ref<CustomToast> m_customToastInstance;
};

}  // namespace ps
