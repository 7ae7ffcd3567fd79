// GuiManager: the game scene's screen registry. Publishes itself as Instance at onCreate (cleared
// at onDestroyed; it lives and dies with the game scene) and shows, hides or returns a screen by
// its type: the first entry of _guiScreens whose object carries a screen of type T (or of a type
// derived from T) wins; empty entries never match. Main thread only.
#pragma once

#include <type_traits>
#include <vector>

#include "platform/registry/TypeRegistry.h"
#include "ui/GuiScreen.h"

namespace ps {

class GuiManager : public Component {
public:
    std::vector<Ref<GuiScreen>>
        _guiScreens;  // the scene's screens; order decides between equal types

    // The live manager, or null when none is in the loaded scenes.
    static GuiManager* Instance() { return _instance; }

    // Show() on the first matching screen; nothing when none matches.
    template <typename T>
    void ShowScreen() {
        if (GuiScreen* screen = GetScreen<T>()) screen->Show();
    }
    // Hide() on the first matching screen; nothing when none matches.
    template <typename T>
    void HideScreen() {
        if (GuiScreen* screen = GetScreen<T>()) screen->Hide();
    }
    // HideNow() on the first matching screen; nothing when none matches.
    template <typename T>
    void HideScreenNow() {
        if (GuiScreen* screen = GetScreen<T>()) screen->HideNow();
    }
    // The first matching screen (callers convert it to T), or null.
    template <typename T>
    GuiScreen* GetScreen() const {
        static_assert(std::is_base_of_v<GuiScreen, T>, "screens derive from GuiScreen");
        return FindOnScreens<T>();
    }
    // The same walk for any type a screen's object may carry, an interface a screen implements
    // included (see FindHud).
    template <typename T>
    T* FindOnScreens() const {
        for (const Ref<GuiScreen>& ref : _guiScreens) {
            GuiScreen* entry = ref.get();  // empty once the screen is freed
            if (!entry || entry->IsDestroyed()) continue;
            if (T* found = entry->object().template GetComponent<T>()) return found;
        }
        return nullptr;
    }

    void onCreate() override { _instance = this; }
    void onDestroyed() override;

    static void Reflect(TypeBuilder<GuiManager>& t) {
        t.Field("_guiScreens", &GuiManager::_guiScreens);
    }

private:
    static inline GuiManager* _instance = nullptr;
    friend struct GuiManagerReset;
};

}  // namespace ps
