// LosePopup: shown after a lost round; it says why (the player's death, or the fighter who scored
// more), and its button, wired at onBegin, replays the same level after asking the ad controller
// for an interstitial (Restart(false) leaves the stored level counters alone). The button catches
// input only once the popup has faded in. Main thread only.
#pragma once

#include <string>

#include "fighters/Player.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichLabel.h"
#include "ui/GuiScreen.h"

namespace ps {

class LosePopup : public GuiScreen {
public:
    Ref<Button> _restart;
    Ref<RichLabel> _cause;  // why the round was lost

    // Writes the reason into _cause: what killed the player, or (alive) the winner's lead.
    void ShowCause(const DeathCause& cause, const Character* winner);
    // The localized reason, a fighter's name in its scoreboard colour.
    static std::string CauseText(const DeathCause& cause, const Character* winner);

    void onBegin() override;

    static void Reflect(TypeBuilder<LosePopup>& t);
};

}  // namespace ps
