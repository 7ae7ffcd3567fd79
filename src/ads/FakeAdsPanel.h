// FakeAdsPanel: the placeholder ad of debug mode, on the ad controller's child "AdCanvas". Init
// (from AdsController::ShowFakeAd) writes the message and takes the caller's actions and the
// controller's close action; the cancel and skip buttons are shown only when there is such an
// action. Each button runs its action, then the close action. The buttons are wired at onCreate
// (the first time the canvas is shown). A panel destroyed while it is up counts as cancelled.
// Main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/registry/TypeRegistry.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace ps {

class FakeAdsPanel : public Component {
public:
    using Action = std::function<void()>;

    // Configuration (scene data).
    Ref<Button> CancelButton;
    Ref<Button> SkippButton;
    Ref<Button> CloseButton;  // its visibility is the scene's
    Ref<Label> fakeAdevertText;

    // The current showing's actions (set by Init; kept until the next Init).
    Action finishAction, cancelAction, skippAction, close;

    void Init(const std::string& message, Action finish, Action cancel, Action skipp,
              Action closeAction);
    // Whether a showing is up (between Init and its close).
    bool shown() const { return shown_; }

    void onCreate() override;
    void onDestroyed() override;

    static void Reflect(TypeBuilder<FakeAdsPanel>& t);

private:
    void Run(const Action& action);

    bool shown_ = false;
};

}  // namespace ps
