#include "ads/FakeAdsPanel.h"

namespace ps {

void FakeAdsPanel::Reflect(TypeBuilder<FakeAdsPanel>& t) {
    t.Field("CancelButton", &FakeAdsPanel::CancelButton);
    t.Field("SkippButton", &FakeAdsPanel::SkippButton);
    t.Field("CloseButton", &FakeAdsPanel::CloseButton);
    t.Field("fakeAdevertText", &FakeAdsPanel::fakeAdevertText);
}

void FakeAdsPanel::Init(const std::string& message, Action finish, Action cancel, Action skipp,
                        Action closeAction) {
    if (Label* text = fakeAdevertText.get()) text->text = message;
    finishAction = std::move(finish);
    cancelAction = std::move(cancel);
    skippAction = std::move(skipp);
    close = std::move(closeAction);
    // The members are tested because the parameters have been moved from.
    if (Button* button = CancelButton.get()) button->object().SetActive(bool(cancelAction));
    if (Button* button = SkippButton.get()) button->object().SetActive(bool(skippAction));
    shown_ = true;
}

void FakeAdsPanel::onCreate() {
    const Ref<FakeAdsPanel> self(this);
    const auto wire = [&](const Ref<Button>& button, Action FakeAdsPanel::*action) {
        if (Button* b = button.get())
            b->OnClick.Subscribe([self, action] {
                if (FakeAdsPanel* panel = self.get()) panel->Run(panel->*action);
            });
    };
    wire(CloseButton, &FakeAdsPanel::finishAction);
    wire(SkippButton, &FakeAdsPanel::skippAction);
    wire(CancelButton, &FakeAdsPanel::cancelAction);
}

// Copies first: the action may open the next showing, which replaces the stored ones.
void FakeAdsPanel::Run(const Action& action) {
    if (!shown_) return;  // one result per showing
    // Lowered before the actions run, so a nested call finds the showing finished, while an Init
    // inside the action can raise it again.
    shown_ = false;
    const Action act = action, closeAction = close;
    if (act) act();
    if (closeAction) closeAction();
}

void FakeAdsPanel::onDestroyed() {
    // Does nothing if a button already ended the showing; without a cancel action only the close
    // action runs.
    Run(cancelAction);
}

}  // namespace ps
